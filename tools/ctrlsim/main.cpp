// ctrlsim: plays the testing machine's controller on a pseudo-terminal.
//
// Prints the device path as the first line of standard output; every other
// message goes to standard error. Lines on standard input are commands of the
// script language (see script.h).

#include "ctrlsim/controllerengine.h"
#include "ctrlsim/ptyhost.h"
#include "ctrlsim/script.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/socket.h>
#include <unistd.h>

namespace sim = strevant::ctrlsim;

namespace {

// The signal handler writes to index 1 and the event loop reads index 0; both stay -1 until
// socketpair succeeds in main.
int signalPipe[2] = {-1, -1};

// Does nothing but write one byte, which may be done inside a signal handler; the notifier in main
// then quits the event loop outside the handler. A failed write is ignored.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void printError(const QString& message)
{
    std::fprintf(stderr, "ctrlsim: %s\n", qPrintable(message));
    std::fflush(stderr);
}

// Reads standard input without blocking and hands over complete lines.
class InputReader : public QObject {
public:
    // onLine receives each complete line without its newline; onEnd runs when standard input
    // reaches end of file.
    InputReader(std::function<void(const QString&)> onLine, std::function<void()> onEnd)
        : onLine_(std::move(onLine)), onEnd_(std::move(onEnd))
    {
        // A background job reading the terminal would be stopped by SIGTTIN.
        if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
            // Without a notifier, standard input is never read and readSome never runs.
            return;
        }
        notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &InputReader::readSome);
    }

private:
    // Runs when standard input is readable. Appends what read returns to pending_ and hands out
    // every line ended by '\n', keeping a trailing partial line for later: "a\nb" hands out "a"
    // and keeps "b".
    void readSome()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Transient errors leave the notifier enabled for another try.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (n > 0) {
            pending_.append(buffer, n);
            qsizetype end = 0;
            while ((end = pending_.indexOf('\n')) >= 0) {
                const QByteArray line = pending_.left(end);
                pending_.remove(0, end + 1);
                onLine_(QString::fromUtf8(line));
            }
            return;
        }
        // Reached on end of file or on any other read error. The notifier is switched off, an
        // unterminated last line is still handed over, and onEnd runs only for a true end of file
        // (n == 0).
        notifier_->setEnabled(false);
        if (!pending_.isEmpty()) {
            onLine_(QString::fromUtf8(pending_));
            pending_.clear();
        }
        if (n == 0) {
            onEnd_();
        }
    }

    std::function<void(const QString&)> onLine_;
    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
};

} // namespace

// Exits with 2 for a bad option, a bad input file or an existing non-link path; with 1 when the
// pseudo-terminal, the link or the signal pipe cannot be made; with 0 after --print-block; and
// otherwise with the event loop's code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ctrlsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the testing machine's controller on a pseudo-terminal and prints "
        "the device path on the first line."));
    parser.addHelpOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Also make PATH a symbolic link to the device."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption rateOption(QStringLiteral("rate"),
                                        QStringLiteral("Data frames per second (1..1000, default 50)."),
                                        QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption blockOption(QStringLiteral("block"),
                                         QStringLiteral("Parameter block file (default: built in)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption printBlockOption(QStringLiteral("print-block"),
                                              QStringLiteral("Print the parameter block and exit."));
    const QCommandLineOption noiseOption(QStringLiteral("noise"),
                                         QStringLiteral("Add measurement noise."));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the noise (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Run the commands of FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("Record every received frame with a timestamp to FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption eofOption(QStringLiteral("exit-on-eof"),
                                       QStringLiteral("Exit when standard input closes."));
    parser.addOptions({linkOption, rateOption, blockOption, printBlockOption, noiseOption, seedOption,
                       scriptOption, recordOption, eofOption});
    // QCommandLineParser::process handles --help and unknown options itself and exits the program.
    parser.process(app);

    bool ok = false;
    // The option defaults to "50", so leaving out --rate still parses.
    const int rate = parser.value(rateOption).toInt(&ok);
    if (!ok || rate < 1 || rate > 1000) {
        printError(QStringLiteral("--rate must be 1..1000"));
        return 2;
    }
    const uint seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        printError(QStringLiteral("--seed must be a number"));
        return 2;
    }

    // A loaded block replaces the built-in one entirely rather than adding to it.
    sim::ParameterBlock block = sim::ParameterBlock::builtIn();
    if (parser.isSet(blockOption)) {
        QString error;
        auto loaded = sim::ParameterBlock::load(parser.value(blockOption), &error);
        if (!loaded) {
            printError(QStringLiteral("cannot read the parameter block: ") + error);
            return 2;
        }
        block = std::move(*loaded);
    }
    // This comes after --block is read, so it prints a loaded file as parsed; no pseudo-terminal
    // has been opened yet.
    if (parser.isSet(printBlockOption)) {
        std::fputs(block.toText().toUtf8().constData(), stdout);
        return 0;
    }

    sim::ScriptRunner runner;
    if (parser.isSet(scriptOption)) {
        QFile file(parser.value(scriptOption));
        if (!file.open(QIODevice::ReadOnly)) {
            printError(QStringLiteral("cannot read the script: ") + file.errorString());
            return 2;
        }
        QString error;
        // The whole script file is appended before anything runs; a parse error stops startup, and
        // the message is prefixed with the file name.
        if (!runner.append(QString::fromUtf8(file.readAll()), &error)) {
            printError(parser.value(scriptOption) + QStringLiteral(", ") + error);
            return 2;
        }
    }

    QFile record;
    if (parser.isSet(recordOption)) {
        record.setFileName(parser.value(recordOption));
        // Truncate makes each run start the record afresh.
        if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            printError(QStringLiteral("cannot write the record: ") + record.errorString());
            return 2;
        }
    }

    sim::EngineOptions options;
    options.noise = parser.isSet(noiseOption);
    options.seed = seed;
    sim::ControllerEngine engine(std::move(block), options);

    sim::PtyHost pty;
    QString error;
    if (!pty.open(&error)) {
        printError(QStringLiteral("cannot create a pseudo-terminal: ") + error);
        return 1;
    }
    const QString device = pty.devicePath();

    QString linkPath;
    if (parser.isSet(linkOption)) {
        linkPath = parser.value(linkOption);
        const QFileInfo existing(linkPath);
        // Only an old link is replaced, never a file.
        if (existing.isSymLink()) {
            QFile::remove(linkPath);
        } else if (existing.exists()) {
            printError(linkPath + QStringLiteral(" exists and is not a symbolic link"));
            return 2;
        }
        if (!QFile::link(device, linkPath)) {
            printError(QStringLiteral("cannot make the link ") + linkPath);
            return 1;
        }
    }

    // The device path is the only thing written to standard output, and it is flushed at once, so
    // a parent reading the first line does not wait for exit.
    std::fputs((device + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);

    // Signals end the event loop through a socket pair.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    // SOCK_CLOEXEC keeps both ends out of child processes; the pair exists before the handlers are
    // installed, so onSignal never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        printError(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    // Reading the byte empties the pipe so the notifier does not fire again for the same signal.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    // SIGTERM and SIGINT both go through onSignal and end in a normal quit, so the link cleanup
    // after exec still runs.
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    // One clock serves both the script's times in milliseconds and the frame pacing in
    // nanoseconds.
    QElapsedTimer clock;
    clock.start();

    QTimer scriptTimer;
    // Polls every 2 ms only while the runner has work left; runScript stops the timer when the
    // runner is finished and starts it again when new commands arrive.
    scriptTimer.setInterval(2);
    scriptTimer.setTimerType(Qt::PreciseTimer);
    // Runs the script steps that are due at the current time; messages go to standard error and
    // bytes go to the pseudo-terminal.
    const auto runScript = [&] {
        const sim::ScriptRunner::Output out = runner.run(clock.elapsed(), engine);
        for (const QString& message : out.messages) {
            printError(message);
        }
        if (!out.send.isEmpty()) {
            pty.write(out.send);
        }
        if (out.quit) {
            QCoreApplication::quit();
        }
        if (runner.finished()) {
            scriptTimer.stop();
        } else if (!scriptTimer.isActive()) {
            scriptTimer.start();
        }
    };
    QObject::connect(&scriptTimer, &QTimer::timeout, &app, runScript);

    // The engine's reply is written first, then each frame is recorded and passed to the runner,
    // and the script runs at once so that it can react to what was just received.
    QObject::connect(&pty, &sim::PtyHost::received, &app, [&](const QByteArray& bytes) {
        const sim::ReceiveResult result = engine.receive(bytes);
        if (!result.reply.isEmpty()) {
            pty.write(result.reply);
        }
        const qint64 now = clock.elapsed();
        for (const sim::ReceivedFrame& frame : result.frames) {
            if (record.isOpen()) {
                // Flushing line by line keeps the record complete even if the process is killed.
                record.write(sim::recordLine(now, frame).toUtf8());
                record.flush();
            }
            runner.noteReceived(frame.bytes);
        }
        runScript();
    });
    // A host connecting or going away resets the engine's link state.
    QObject::connect(&pty, &sim::PtyHost::peerConnected, &app, [&] { engine.resetLink(); });
    QObject::connect(&pty, &sim::PtyHost::peerLost, &app, [&] { engine.resetLink(); });

    QTimer frameTimer;
    frameTimer.setTimerType(Qt::PreciseTimer);
    // Rate 50 gives 20 ms, rate 3 gives 333 ms, and rate 1000 gives 1 ms.
    frameTimer.setInterval(qMax(1, qRound(1000.0 / rate)));
    qint64 lastTick = clock.nsecsElapsed();
    QObject::connect(&frameTimer, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        // A long stall (a stopped process) does not throw the crosshead far.
        const double seconds = qMin(1.0, double(now - lastTick) / 1e9);
        lastTick = now;
        const QByteArray bytes = engine.tick(seconds);
        if (!bytes.isEmpty()) {
            pty.write(bytes);
        }
    });
    frameTimer.start();

    InputReader input(
        [&](const QString& line) {
            QString lineError;
            if (!runner.append(line, &lineError)) {
                printError(lineError.replace(QLatin1String("line 1: "), QString()));
                return;
            }
            runScript();
        },
        [&] {
            // Without --exit-on-eof the simulator keeps running after standard input closes.
            if (parser.isSet(eofOption)) {
                QCoreApplication::quit();
            }
        });

    // A zero-delay start makes the script's first steps run once the event loop is running.
    QTimer::singleShot(0, &app, runScript);
    const int code = QCoreApplication::exec();

    // The link is removed only if it still points at this device, so a link that has since been
    // pointed elsewhere is left alone.
    if (!linkPath.isEmpty() && QFileInfo(linkPath).isSymLink()
        && QFileInfo(linkPath).symLinkTarget() == device) {
        QFile::remove(linkPath);
    }
    return code;
}
