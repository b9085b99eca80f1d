// Writes the stored layout records of the program's reports as a C++ source
// file that the program compiles in:
//     strevant_layoutrecords OUTPUT.cpp [FOLDER]
// With FOLDER, each record is also written there as NAME.rec.

#include "layoutrecords/designs.h"
#include "specialreport/layoutrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// Opens with truncation, so an existing file is replaced. It reports success only when every byte
// was written and the flush succeeded, so a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    using strevant::specialreport::LayoutRecord;
    // argv[1] is the generated source file and is required. argv[2] is the optional folder for the
    // .rec copies.
    if (argc < 2) {
        std::fprintf(stderr, "usage: strevant_layoutrecords OUTPUT.cpp [FOLDER]\n");
        return 2;
    }
    // The order of this list fixes the array names: the first design becomes Record0, the next
    // Record1, and so on.
    const std::vector<strevant::platform::ReportLayout> layouts{strevant::tools::vaskoDesign(),
                                                                strevant::tools::repDataLDesign(),
                                                                strevant::tools::repDataLineDesign()};
    QByteArray source;
    source += "// Written at build time by tools/layoutrecords from the report designs.\n"
              "#include \"specialreport/storedlayouts.h\"\n\n"
              "namespace strevant::specialreport {\n\nnamespace {\n\n";
    QByteArray lookup = "QByteArrayView storedLayoutRecord(QStringView name)\n{\n";
    int k = 0;
    for (const auto& layout : layouts) {
        const QByteArray record = LayoutRecord::write(layout);
        // Each record must read back with the same reader before anything else is done with it. A
        // record that fails to read back ends the run with exit code 1, so it is never compiled
        // in.
        if (!LayoutRecord::read(record)) {
            std::fprintf(stderr, "layoutrecords: the record of %s does not read back\n", qPrintable(layout.name));
            return 1;
        }
        if (argc > 2 && !writeFile(QDir(QString::fromLocal8Bit(argv[2])).filePath(layout.name + ".rec"), record)) {
            std::fprintf(stderr, "layoutrecords: cannot write %s.rec\n", qPrintable(layout.name));
            return 1;
        }
        // Arrays are named by position rather than by layout name, so a layout name never has to
        // be a valid identifier.
        const QByteArray array = "Record" + QByteArray::number(k++);
        source += "const unsigned char " + array + "[] = {";
        // Bytes are written as unsigned decimals, 24 to a line. The uchar cast keeps high bytes
        // positive, so 0xFF is written as 255 and not as -1.
        for (qsizetype i = 0; i < record.size(); ++i) {
            source += (i % 24 == 0 ? "\n    " : " ") + QByteArray::number(uchar(record[i])) + ",";
        }
        source += "\n};\n\n";
        // Each layout adds one name test that returns a view over its array; sizeof gives the
        // array's byte count.
        lookup += "    if (name == u\"" + layout.name.toLatin1() + "\") {\n        return QByteArrayView(reinterpret_cast<const char*>(" +
                  array + "), qsizetype(sizeof " + array + "));\n    }\n";
    }
    // A name that matches no layout falls through to an empty view.
    lookup += "    return {};\n}\n";
    // The arrays stay in the anonymous namespace. Only the lookup function is emitted outside it.
    source += "} // namespace\n\n" + lookup + "\n} // namespace strevant::specialreport\n";
    // The source file is written only after every record has passed the read-back check.
    if (!writeFile(QString::fromLocal8Bit(argv[1]), source)) {
        std::fprintf(stderr, "layoutrecords: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
