// The composition root: builds the program's services and its first window.
#include "platform/programfolder.h"
#include "platform/qtprompts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Strevant"));

    const auto folder = strevant::platform::ProgramFolder::fromEnvironment();
    strevant::platform::QtPrompts prompts;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Strevant"));
    auto* label = new QLabel(folder.root(), &window);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
