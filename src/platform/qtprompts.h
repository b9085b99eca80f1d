#pragma once

#include "platform/prompts.h"

class QCoreApplication;
class QLocale;
class QWidget;

namespace strevant::platform {

// Prompts for the running program: Qt message and input boxes, the desktop's
// opener and QProcess. Boxes carry the property "strevantPrompt" so that window
// activation can tell them from the program's own windows.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    MsgAnswer message(const MessageRequest& request) override;
    QString input(const InputRequest& request) override;
    bool openDocument(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    std::optional<quint32> chooseColor(quint32 initial, CustomColours& customColours) override;
    bool openUrl(const QString& address) override;
    std::optional<QString> openFileName(const FileOpenRequest& request) override;
    std::optional<QString> saveFileName(const FileSaveRequest& request) override;
    using Prompts::input;
    using Prompts::message;

    static const char* promptProperty() { return "strevantPrompt"; }

private:
    QWidget* parent_;
};

// Qt's own texts (the buttons of the system boxes, the standard dialogs) in
// the language of the locale, from Qt's installed translations. False when
// none is installed for it: the English texts stay.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace strevant::platform
