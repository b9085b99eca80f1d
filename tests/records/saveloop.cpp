// Saves ended runs one after the other until it is killed; the crash test
// kills it at random moments. Arguments: the program folder (holding
// DataBase.dat), the key, the resources folder, and the trial number, which
// sets the stamps apart from those of other trials. Prints "ready" once the
// database is open and "saved <stamp>" after each save returned.
#include "savingprogram.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: save_loop FOLDER KEY RESOURCES TRIAL\n");
        return 2;
    }
    strevant::test::SavingProgram p(args[1], args[2], args[3]);
    const QDateTime first = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(args[4].toLongLong() * 100000);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 100000; ++i) {
        p.run(600);
        p.now = first.addSecs(i);
        p.prompts.clear();
        p.save.menuFileSave_Click();
        if (!p.DataSaved) {
            std::fprintf(stderr, "not saved: %s\n", qPrintable(p.prompts.messageTexts().join(u'\n')));
            return 1;
        }
        std::printf("saved %s\n", qPrintable(p.files.SaveStampList));
        std::fflush(stdout);
    }
    return 0;
}
