// The composition root: the application object, the prompts and the program.
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "platform/programname.h"
#include "platform/qtprompts.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(strevant::platform::ProgramName);
    strevant::platform::installQtTranslations(app, QLocale::system());

    strevant::platform::QtPrompts prompts;
    // The prompts are created before the program and are parented to its window once that window
    // exists.
    strevant::mainwindow::MainProgram program(prompts, {});
    prompts.setParent(&program.window());
    // When start fails the event loop never runs. After the loop, an ended program's own exit code
    // wins over the one from exec.
    if (!program.start()) {
        return program.exitCode();
    }
    const int code = QApplication::exec();
    return program.ended() ? program.exitCode() : code;
}
