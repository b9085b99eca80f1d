#include "platform/workbookpackage.h"

#include "platform/workbooksheet.h"
#include "platform/workbookxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace strevant::platform::xlsx::detail {

namespace {

// Where the save adds the document properties to a package without them.
constexpr const char* kAddedCorePath = "docProps/core.xml";
constexpr const char* kContentTypesPath = "[Content_Types].xml";

// What one workbook file may make the reader hold; beyond these the open
// fails. The program's own largest sheet (32000 sample rows) is about 5 MB.
constexpr qint64 kMaxArchiveBytes = qint64(64) << 20; // the file itself
constexpr qint64 kMaxPartBytes = qint64(32) << 20;    // one part, inflated
constexpr qint64 kMaxReadBytes = qint64(64) << 20;    // all parts read from one file, inflated
// Each element becomes a node of the parsed document and may become a cell of
// the sheet's index, up to 200 bytes and 1 us together; a sheet of 300,000 rows
// of one number has 900,000.
constexpr qint64 kMaxPartElements = qint64(1) << 20;
constexpr std::size_t kMaxSharedStrings = std::size_t(1) << 20;

constexpr const char* kCoreType = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";

// Resolves a relationship target against the folder of the part that owns it.
std::string resolveTarget(const std::string& base, const std::string& target)
{
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string t = target;
    while (t.rfind("../", 0) == 0) {
        t = t.substr(3);
        if (!folder.empty()) {
            folder.pop_back();
            folder = folder.substr(0, folder.rfind('/') + 1);
        }
    }
    return folder + t;
}

std::string relsPathOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The start tags in an XML text (end tags, declarations and comments not).
qint64 elementCount(const QByteArray& xml)
{
    qint64 count = 0;
    for (qsizetype i = xml.indexOf('<'); i >= 0 && i + 1 < xml.size(); i = xml.indexOf('<', i + 1)) {
        const char next = xml[i + 1];
        count += next != '/' && next != '?' && next != '!';
    }
    return count;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Part names are the same when they differ at most in the case of letters.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// A relationships part or the content types: parts of the package itself.
bool packagePart(const std::string& name)
{
    const std::string_view tail = std::string_view(name).substr(name.size() - std::min<std::size_t>(name.size(), 5));
    return sameName(tail, ".rels") || sameName(name, kContentTypesPath);
}

} // namespace

Book::~Book()
{
    if (archive) {
        zip_discard(archive);
    }
}

bool Book::reserved(const std::string& name) const
{
    const auto same = [&](std::string_view other) { return sameName(name, other); };
    return packagePart(name) || std::any_of(reservedParts.begin(), reservedParts.end(), same);
}

std::string Book::calcChainPath() const { return resolveTarget(workbookPath, "calcChain.xml"); }

void Book::failTooLarge() const { fail(vberr::OutOfMemory, path); }

void Book::failDamaged() const { fail(vberr::PathFileAccessError, path); }

QByteArray Book::content(const Part& p)
{
    if (p.own) {
        return p.data;
    }
    if (p.claimedSize > static_cast<zip_uint64_t>(kMaxPartBytes)) {
        failTooLarge();
    }
    // Inflated in chunks and counted as it comes: the directory's sizes are
    // only claims.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(p.index), 0), zip_fclose);
    if (!entry) {
        failDamaged();
    }
    QByteArray data;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), chunk.data(), chunk.size());
        if (n < 0) {
            failDamaged();
        }
        if (n == 0) {
            break;
        }
        if (data.size() + n > kMaxPartBytes || inflated + n > kMaxReadBytes) {
            failTooLarge();
        }
        inflated += n;
        data.append(chunk.data(), static_cast<qsizetype>(n));
    }
    if (static_cast<zip_uint64_t>(data.size()) != p.claimedSize) {
        failDamaged();
    }
    if (elementCount(data) > kMaxPartElements) {
        failTooLarge();
    }
    return data;
}

void Book::setContent(const std::string& name, QByteArray data)
{
    Part* p = part(name);
    if (!p) {
        parts.push_back({name, -1, 0, true, {}});
        p = &parts.back();
    }
    p->own = true;
    p->data = std::move(data);
}

bool Book::parsePart(const std::string& name, pugi::xml_document& doc, Space space)
{
    const Part* p = part(name);
    if (!p) {
        return false;
    }
    if (!parseXml(doc, content(*p), space)) {
        failDamaged();
    }
    return true;
}

void Book::loadSharedStrings()
{
    pugi::xml_document doc;
    if (!parsePart(sharedStringsPath, doc, Space::Spreadsheet)) {
        return;
    }
    const Scope table(doc.document_element());
    const std::string_view ns = table.uri();
    for (pugi::xml_node si = table.element().first_child(); si; si = si.next_sibling()) {
        if (si.type() == pugi::node_element && std::strcmp(localName(si.name()), "si") == 0
            && table.uriOf(si) == ns) {
            if (sharedStrings.size() == kMaxSharedStrings) {
                sharedStrings.clear();
                failTooLarge();
            }
            sharedStrings.push_back(stringItemText(si));
        }
    }
}

const QString& Book::sharedString(int index) const
{
    static const QString empty;
    return index >= 0 && static_cast<std::size_t>(index) < sharedStrings.size()
        ? sharedStrings[static_cast<std::size_t>(index)]
        : empty;
}

namespace {

// What each part named by a relationship is for, by the last segment of the
// relationship's type ("worksheet", "styles", "core-properties"). A part has
// one role: the save writes each role's contents into its part and leaves
// the formula chain out, so a part named for two roles would lose one of
// them. Relationships parts and the content types are no relationship's
// target.
class Roles {
public:
    explicit Roles(const Book& book) : book_(book) {}

    void claim(const std::string& name, std::string_view type)
    {
        if (name.empty()) {
            return;
        }
        if (packagePart(name)) {
            book_.failDamaged();
        }
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), lowerAscii);
        const std::string role(type.substr(type.rfind('/') + 1));
        if (const auto [at, fresh] = roles_.emplace(std::move(key), role); !fresh && at->second != role) {
            book_.failDamaged();
        }
    }

    void claim(pugi::xml_node relationship, const std::string& target)
    {
        if (std::string_view(relationship.attribute("TargetMode").value()) != "External") {
            claim(target, relationship.attribute("Type").value());
        }
    }

private:
    const Book& book_;
    std::map<std::string, std::string> roles_;
};

// The package's relationships, the workbook's sheets, the document
// properties, the shared strings and the styles; false when the package is not
// a workbook. The content types and styles are parsed here too, used later or
// not, so that a malformed part of these fails the open instead of reaching
// the saved file.
bool readPackage(Book& book)
{
    // Package relationships: the workbook and the document properties.
    if (!book.parsePart("_rels/.rels", book.packageRels, Space::Relationships)) {
        return false;
    }
    Roles roles(book);
    for (pugi::xml_node r : childrenNamed(book.packageRels.document_element(), "Relationship")) {
        const std::string type = r.attribute("Type").value();
        const std::string target = detail::resolveTarget("", r.attribute("Target").value());
        roles.claim(r, target);
        book.reservedParts.push_back(target);
        if (detail::endsWith(type, "/officeDocument")) {
            book.workbookPath = target;
        } else if (detail::endsWith(type, "/core-properties")) {
            book.corePath = target;
        }
    }
    if (!book.parsePart(book.workbookPath, book.workbookXml, Space::Spreadsheet)) {
        return false;
    }
    book.workbookRelsPath = detail::relsPathOf(book.workbookPath);
    if (!book.parsePart(book.workbookRelsPath, book.workbookRels, Space::Relationships)) {
        return false;
    }
    std::map<std::string, std::string> targets;
    for (pugi::xml_node r : childrenNamed(book.workbookRels.document_element(), "Relationship")) {
        const std::string type = r.attribute("Type").value();
        const std::string target = detail::resolveTarget(book.workbookPath, r.attribute("Target").value());
        targets[r.attribute("Id").value()] = target;
        roles.claim(r, target);
        if (detail::endsWith(type, "/styles")) {
            book.stylesPath = target;
        } else if (detail::endsWith(type, "/sharedStrings")) {
            book.sharedStringsPath = target;
        }
        for (const char* reserved : {"/styles", "/sharedStrings", "/calcChain"}) {
            if (detail::endsWith(type, reserved)) {
                book.reservedParts.push_back(target);
            }
        }
    }
    book.reservedParts.push_back(book.calcChainPath());
    book.reservedParts.push_back(kAddedCorePath);
    // The chain is dropped from its own name, named or not, and a package
    // without properties gets them at theirs.
    roles.claim(book.calcChainPath(), "calcChain");
    if (book.corePath.empty()) {
        roles.claim(kAddedCorePath, kCoreType);
    }
    // A sheet's part is named by its attribute "id" in the relationships'
    // namespace.
    for (pugi::xml_node s :
         childrenNamed(childNamed(book.workbookXml.document_element(), "sheets"), "sheet")) {
        const Scope scope(s);
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view prefix = prefixOf(a.name());
            if (!prefix.empty() && std::strcmp(localName(a.name()), "id") == 0
                && inSpace(scope.lookup(prefix), Space::DocumentRelationships)) {
                book.sheetPaths.emplace_back(QString::fromUtf8(s.attribute("name").value()), targets[a.value()]);
            }
        }
    }
    if (book.parsePart(book.corePath, book.coreXml, Space::CoreProperties)) {
        const pugi::xml_node root = book.coreXml.document_element();
        for (const auto& [name, value] : {std::pair{"title", &book.title}, std::pair{"subject", &book.subject}}) {
            *value = QString::fromUtf8(childNamed(root, name, Space::DublinCore).text().get());
        }
    }
    book.parsePart(kContentTypesPath, book.contentTypes, Space::ContentTypes);
    book.parsePart(book.stylesPath, book.styles.doc, Space::Spreadsheet);
    book.loadSharedStrings();
    return true;
}

} // namespace

// Reads the zip directory; the parts are read when used.
std::shared_ptr<Book> readBook(const QString& path, VbError& failure)
{
    const QString native = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        failure = {vberr::FileNotFound, vbErrorDescription(vberr::FileNotFound) + QStringLiteral(": ") + native};
        return nullptr;
    }
    const VbError notWorkbook{vberr::PathFileAccessError,
                              vbErrorDescription(vberr::PathFileAccessError) + QStringLiteral(": ") + native};
    auto book = std::make_shared<Book>();
    book->path = native;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = notWorkbook;
        return nullptr;
    }
    // The file is read at its size: nothing beyond the bound is reserved, and
    // what is read holds no spare room. A file that does not end there (it
    // changed while read, or its size is not its length) is not taken.
    const qint64 size = file.size();
    if (size > kMaxArchiveBytes) {
        failure = {vberr::OutOfMemory, vbErrorDescription(vberr::OutOfMemory) + QStringLiteral(": ") + native};
        return nullptr;
    }
    book->file = QByteArray(size, Qt::Uninitialized);
    char beyond = 0;
    if (file.read(book->file.data(), size) != size || file.read(&beyond, 1) != 0) {
        failure = notWorkbook;
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(book->file.constData(),
                                                    static_cast<zip_uint64_t>(book->file.size()), 0, &error);
    if (source) {
        book->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!book->archive) {
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    if (!book->archive) {
        failure = notWorkbook;
        return nullptr;
    }
    const zip_int64_t entries = zip_get_num_entries(book->archive, 0);
    if (entries <= 0) {
        failure = notWorkbook;
        return nullptr;
    }
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(book->archive, static_cast<zip_uint64_t>(i), 0, &st) != 0
            || (st.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
            failure = notWorkbook;
            return nullptr;
        }
        detail::Part part;
        part.name = st.name;
        if (!part.name.empty() && part.name.back() == '/') {
            continue;
        }
        part.index = i;
        part.claimedSize = st.size;
        book->parts.push_back(std::move(part));
    }
    try {
        if (!readPackage(*book)) {
            failure = notWorkbook;
            return nullptr;
        }
    } catch (const VbException& e) {
        failure = e.error();
        return nullptr;
    }
    return book;
}

QByteArray coreProperties(Book& book)
{
    pugi::xml_document doc;
    doc.reset(book.coreXml);
    pugi::xml_node root = doc.document_element();
    for (const auto& [name, value] : {std::pair{"title", &book.title}, std::pair{"subject", &book.subject}}) {
        pugi::xml_node node = childNamed(root, name, Space::DublinCore);
        if (!node) {
            const std::string prefix = prefixFor(root, kDublinCore, "dc");
            node = root.append_child((prefix + ':' + name).c_str());
        }
        node.text().set(encodeText(*value).c_str());
    }
    return detail::serializeXml(doc);
}

// Adds the document-properties part where the package has none: at the name
// its relationship gives, or with a relationship of its own. Everything is
// made before the book takes any of it.
void addCoreProperties(Book& book)
{
    const std::string corePath = book.corePath.empty() ? std::string(kAddedCorePath) : book.corePath;
    pugi::xml_document rels;
    if (book.corePath.empty() && book.packageRels.document_element()) {
        rels.reset(book.packageRels);
        pugi::xml_node root = rels.document_element();
        pugi::xml_node r = root.append_child(childTag(root, "Relationship").c_str());
        r.append_attribute("Id").set_value("rIdCoreProperties");
        r.append_attribute("Type").set_value(kCoreType);
        r.append_attribute("Target").set_value(kAddedCorePath);
    }
    pugi::xml_document types;
    if (pugi::xml_node root = book.contentTypes.document_element()) {
        const std::string partName = "/" + corePath;
        const std::vector<pugi::xml_node> overrides = childrenNamed(root, "Override");
        const bool typed = std::any_of(overrides.begin(), overrides.end(), [&](pugi::xml_node o) {
            return detail::sameName(o.attribute("PartName").value(), partName);
        });
        if (!typed) {
            types.reset(book.contentTypes);
            root = types.document_element();
            pugi::xml_node o = root.append_child(childTag(root, "Override").c_str());
            o.append_attribute("PartName").set_value(partName.c_str());
            o.append_attribute("ContentType").set_value("application/vnd.openxmlformats-package.core-properties+xml");
        }
    }
    pugi::xml_document core;
    pugi::xml_node root = core.append_child("cp:coreProperties");
    root.append_attribute("xmlns:cp").set_value("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    root.append_attribute("xmlns:dc").set_value("http://purl.org/dc/elements/1.1/");
    root.append_attribute("xmlns:dcterms").set_value("http://purl.org/dc/terms/");
    root.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
    QByteArray relsData = rels.document_element() ? detail::serializeXml(rels) : QByteArray();
    QByteArray typesData = types.document_element() ? detail::serializeXml(types) : QByteArray();
    QByteArray coreData = detail::serializeXml(core);

    book.corePath = corePath;
    if (!relsData.isEmpty()) {
        book.packageRels.reset(rels);
        book.setContent("_rels/.rels", std::move(relsData));
    }
    if (!typesData.isEmpty()) {
        book.contentTypes.reset(types);
        book.setContent(kContentTypesPath, std::move(typesData));
    }
    book.coreXml.reset(core);
    book.setContent(book.corePath, std::move(coreData));
}

// The formula chain is dropped: the spreadsheet rebuilds it on loading.
void dropCalcChain(Book& book, std::map<std::string, QByteArray>& replaced)
{
    const std::string chainPath = book.calcChainPath();
    pugi::xml_document rels;
    rels.reset(book.workbookRels);
    bool relsChanged = false;
    std::vector<std::string> chains{chainPath};
    for (pugi::xml_node r : childrenNamed(rels.document_element(), "Relationship")) {
        if (detail::endsWith(r.attribute("Type").value(), "/calcChain")) {
            chains.push_back(detail::resolveTarget(book.workbookPath, r.attribute("Target").value()));
            rels.document_element().remove_child(r);
            relsChanged = true;
        }
    }
    if (relsChanged) {
        replaced[book.workbookRelsPath] = detail::serializeXml(rels);
    }
    bool present = false;
    for (const std::string& c : chains) {
        present = present || book.part(c);
        replaced[c] = QByteArray(); // marks the part as left out
    }
    if (!present || !book.contentTypes.document_element()) {
        return;
    }
    pugi::xml_document types;
    types.reset(book.contentTypes);
    for (pugi::xml_node o : childrenNamed(types.document_element(), "Override")) {
        const std::string name = o.attribute("PartName").value();
        if (std::any_of(chains.begin(), chains.end(),
                        [&](const std::string& c) { return detail::sameName(name, "/" + c); })) {
            types.document_element().remove_child(o);
        }
    }
    replaced[kContentTypesPath] = detail::serializeXml(types);
}

WriteResult writeArchive(const Book& book, const std::map<std::string, QByteArray>& replaced,
                         const std::vector<std::string>& omitted, const QString& temporary)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return WriteResult::failed();
    }
    bool ok = true;
    for (const Part& part : book.parts) {
        // Parts not made or changed here are copied as they are stored,
        // never inflated.
        const QByteArray* data = part.own ? &part.data : nullptr;
        if (auto it = replaced.find(part.name); it != replaced.end()) {
            if (std::find(omitted.begin(), omitted.end(), part.name) != omitted.end()) {
                continue;
            }
            data = &it->second;
        }
        zip_source_t* source =
            data ? zip_source_buffer(archive, data->constData(), static_cast<zip_uint64_t>(data->size()), 0)
                 : zip_source_zip(archive, book.archive, static_cast<zip_uint64_t>(part.index),
                                  ZIP_FL_COMPRESSED, 0, -1);
        if (!source) {
            ok = false;
            break;
        }
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            ok = false;
            break;
        }
        if (data) {
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        }
    }
    if (!ok) {
        zip_discard(archive);
        return WriteResult::failed();
    }
    if (zip_close(archive) != 0) {
        // A failure of the system carries its cause, a full disk among
        // them; a failed close leaves the archive open.
        const zip_error_t* failure = zip_get_error(archive);
        const WriteResult failed = WriteResult::failed(
            zip_error_system_type(failure) == ZIP_ET_SYS ? zip_error_code_system(failure) : 0);
        zip_discard(archive);
        return failed;
    }
    return WriteResult::done();
}

} // namespace strevant::platform::xlsx::detail
