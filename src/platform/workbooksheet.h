#pragma once

// A worksheet as the workbook edits it: its XML, an index of its rows and
// cells in order, and its columns.

#include <QByteArray>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace strevant::platform::xlsx::detail {

struct Book;

struct Column {
    bool present = false;
    bool customWidth = false;
    double width = 0.0;
    int style = 0;
    std::vector<std::pair<std::string, std::string>> other;

    bool operator==(const Column&) const = default;
};

struct Row {
    pugi::xml_node node;
    std::map<int, pugi::xml_node> cells;
};

struct Sheet {
    Book* book = nullptr;
    std::string path;
    pugi::xml_document doc;
    pugi::xml_node root;
    pugi::xml_node sheetData;
    std::map<int, Row> rows;
    std::vector<Column> columns; // index 1 to kMaxColumns once loaded
    bool noColumns = false;      // the sheet has none: only loading them adds any
    bool columnsChanged = false;
    bool changed = false;

    void load(const QByteArray& data);
    // A node just inserted; throws 7 when pugixml made none (out of memory,
    // or the node to insert before is elsewhere), so no write goes astray.
    pugi::xml_node made(pugi::xml_node node) const;
    Row& row(int r, bool create);
    // A row element made for row `r`, placed before the row `next` names.
    Row& addRow(std::map<int, Row>::iterator next, int r);
    pugi::xml_node cell(int r, int c, bool create);
    // Throws 75 for column ranges covering a column twice, and then again on
    // every call.
    void loadColumns();
    // Loads the columns where the sheet has any.
    void readColumns();
    void storeColumns();
    // The style a cell made in that row element (none yet: null) takes.
    int newCellStyle(pugi::xml_node rowNode, int c);
    void serialize(QByteArray& out);
};

} // namespace strevant::platform::xlsx::detail
