/*
 * Builds the main window's menu table once and hands it out. TableBuilder appends MenuEntry
 * records to a vector in menu order. menu() opens a top-level menu and remembers its name, so
 * later item, separator and array calls with no parent land under it. buildTable walks the menus
 * in turn and edits a few entries directly through the vector: the close entry, the first view
 * item's check mark and the last language item's key. mainMenuTable builds the table on its first
 * call and returns that same vector on every later call.
 */
#include "mainwindow/mainmenus.h"

namespace strevant::mainwindow {

namespace {

// Holds a reference to the output vector and the name of the last opened top-level menu; entries
// are appended only, never reordered.
class TableBuilder {
public:
    explicit TableBuilder(std::vector<MenuEntry>& out) : out_(out) {}

    // The top-level entry has an empty parent and no shortcut. Its name becomes current_, which
    // later entries use as their default parent until the next menu() call.
    void menu(const char* name, const char* caption, const char* keyName)
    {
        current_ = QString::fromLatin1(name);
        out_.push_back({current_, {}, QString::fromUtf8(caption), {}, sectionOf(keyName), keyOf(keyName), TopLevel});
    }
    // A non-empty parent overrides current_. Adding a sub-menu with item() does not change
    // current_, so entries inside it must name it, as the print entries do.
    void item(const char* name, const char* caption, const char* keyName, unsigned flags = 0,
              QKeySequence shortcut = {}, const QString& parent = {})
    {
        out_.push_back({QString::fromLatin1(name), parent.isEmpty() ? current_ : parent, QString::fromUtf8(caption),
                        shortcut, sectionOf(keyName), keyOf(keyName), flags});
    }
    void separator(const char* name, const QString& parent = {})
    {
        // A separator's caption is "-" and its section and key stay empty, so a caption pass never
        // translates it.
        out_.push_back({QString::fromLatin1(name), parent.isEmpty() ? current_ : parent, QStringLiteral("-"), {}, {},
                        {}, Separator});
    }
    // Items name(0) .. name(n-1) under parent; keys "Ctr<firstKey + i>" or
    // none when firstKey is 0.
    void array(const char* name, const QString& parent, std::initializer_list<const char*> captions, int firstKey,
               unsigned flags = 0, std::initializer_list<QKeySequence> shortcuts = {})
    {
        // i is both the array index in the name and the offset of the key. Example:
        // menuFilePrintSel with firstKey 101 gives menuFilePrintSel(0) to (2) with keys Ctr101 to
        // Ctr103.
        int i = 0;
        for (const char* caption : captions) {
            MenuEntry e{arrayName(QString::fromLatin1(name), i), parent, QString::fromUtf8(caption), {}, {}, {}, flags};
            if (firstKey > 0) {
                e.section = QStringLiteral("Main");
                e.key = QStringLiteral("Ctr%1").arg(firstKey + i);
            }
            // Captions beyond the shortcut list get no shortcut, and extra shortcuts are ignored.
            if (i < int(shortcuts.size())) {
                e.shortcut = *(shortcuts.begin() + i);
            }
            out_.push_back(e);
            ++i;
        }
    }
    const QString& current() const { return current_; }

private:
    // A null keyName leaves the section and key empty, so the built-in caption stays. Any other
    // key always goes to section "Main".
    static QString sectionOf(const char* keyName) { return keyName ? QStringLiteral("Main") : QString(); }
    static QString keyOf(const char* keyName) { return keyName ? QString::fromLatin1(keyName) : QString(); }

    std::vector<MenuEntry>& out_;
    QString current_;
};

std::vector<MenuEntry> buildTable()
{
    std::vector<MenuEntry> t;
    TableBuilder b(t);
    using QKS = QKeySequence;

    b.menu("menuFile", "文件(&F)", "Ctr28");
    b.item("menuFileNew", "新建", "Ctr29", 0, QKS(Qt::CTRL | Qt::Key_N));
    b.item("menuFileGrude", "试验向导", "Ctr30");
    b.item("menuFileOpen", "打开文档", "Ctr31", 0, QKS(Qt::CTRL | Qt::Key_O));
    b.item("menuFileSave", "保存", "Ctr32", 0, QKS(Qt::CTRL | Qt::Key_S));
    b.item("menuFileSaveO", "更新结果", "Ctr33");
    b.separator("menuFileBar0");
    b.item("menuSysUser", "用户管理", "Ctr108");
    b.item("menuSysUserLog", "系统日志", "Ctr109");
    b.separator("menuFileBar4");
    b.item("menuFileOutMax", "导出峰值数据...", "Ctr126");
    b.item("menuFileOutCustom", "导出专用报表...", "Ctr137");
    b.item("menuFileOut", "导出数据...", "Ctr34");
    b.separator("menuFileBar1");
    b.item("menuFilePrintSet", "打印设置...", "Ctr35", 0, QKS(Qt::CTRL | Qt::Key_P));
    b.item("menuFilePrint", "打印", "Ctr36", SubMenu);
    // The print sub-menu's entries below name it explicitly because current_ is still menuFile.
    const QString print = QStringLiteral("menuFilePrint");
    b.array("menuFilePrintSel", print, {"当前数据及图形", "所有图形信息", "所有数据信息"}, 101, Hidden);
    b.item("menuFileCustomer", "专用报表", "Ctr133", 0, {}, print);
    b.item("menuFileEasyPrint", "简易报表", "Ctr104", 0, {}, print);
    // Pushed directly because item() always sets section "Main"; this entry's caption comes from
    // section "system", key "BtnClose".
    t.push_back({QStringLiteral("menuFileClose"), QStringLiteral("menuFile"), QStringLiteral("关闭"), {},
                 QStringLiteral("system"), QStringLiteral("BtnClose"), 0});

    b.menu("menuTest", "试验(&T)", "Ctr37");
    b.item("menuTestun", "开始运行", "Ctr38", 0, QKS(Qt::Key_F5));
    b.item("menuTestStop", "停止", "Ctr39", 0, QKS(Qt::Key_F6));
    b.separator("menuTestbar1");
    b.item("menuTestPouse", "暂停", "Ctr40");
    b.item("menuTestGo", "继续", "Ctr41");
    b.separator("menuTestbar");
    b.item("menuTestZero", "设备归零", "Ctr42", 0, QKS(Qt::CTRL | Qt::Key_Z));

    b.menu("menuSys", "系统(&S)", "Ctr43");
    const QString sys = QStringLiteral("menuSys");
    // firstKey 0 gives the three channel items no language key; they get Shift+F1 to Shift+F3.
    b.array("menuSysPort", sys, {"通道一", "通道二", "通道三"}, 0, Checkable,
            {QKS(Qt::SHIFT | Qt::Key_F1), QKS(Qt::SHIFT | Qt::Key_F2), QKS(Qt::SHIFT | Qt::Key_F3)});
    b.separator("menuSysbar");
    // The three sensor items get keys Ctr115 to Ctr117.
    b.array("sysEncoderLvdt", sys, {"全程位移", "两点延伸计", "位移大变形"}, 115, Checkable);
    b.separator("EncoderLvdt");
    b.item("menuSysStant", "测试标准", "Ctr47", 0, QKS(Qt::CTRL | Qt::Key_G));
    b.item("menuSysPar", "试样参数", "Ctr48");
    b.item("menuSysOld", "历史文档", "Ctr49");
    b.separator("menuSysbar1");
    b.item("writeHard", "硬件参数（写）", "Ctr135", Disabled);
    b.item("ReadHard", "硬件参数（读）", "Ctr134");
    b.item("Hareware", "硬件参数", "Ctr118");
    b.item("menuSysAlarm", "报警信息", "Ctr110");

    b.menu("menuView", "视图(&V)", "Ctr50");
    const QString view = QStringLiteral("menuView");
    b.array("menuViewI", view, {"荷重－时间", "荷重－位移", "位移－时间", "应力－应变", "荷重－两点延伸", "测试结果"}, 16,
            Checkable);
    // Right after the six-caption array the last six entries are its items, so t[t.size() - 6] is
    // menuViewI(0), which starts checked.
    t[t.size() - 6].flags |= Checked;
    b.separator("menuViewBar");
    b.item("menuViewShow", "显示标签", "Ctr51", Checkable | Checked);

    b.menu("menuTool", "工具(&T)", "Ctr52");
    b.item("menuToolcal", "计算器", "Ctr53");
    b.item("menuToolMoto", "变频器控制", "Ctr54");
    b.item("menuToolCom", "串口设置", "Ctr55");
    b.item("menuToolFrum", "公式编辑器", "Ctr56");
    b.item("menuToolData", "压缩数据库", "Ctr105");
    b.separator("menuToolbar1");
    b.item("menuToolLH", "长度单位", "Ctr57", SubMenu);
    b.array("menuToolL", QStringLiteral("menuToolLH"), {"mm", "cm", "m", "inch"}, 0, Checkable);
    b.item("menuToolWH", "重量单位", "Ctr58", SubMenu);
    b.array("menuToolW", QStringLiteral("menuToolWH"), {"Gf", "KGf", "N", "KN", "Lbf"}, 0, Checkable);
    b.item("menuToolNUMH", "小数位数", "Ctr59", SubMenu);
    // The decimals items get keys Ctr60 to Ctr63; the length and weight unit captions above stay
    // untranslated.
    b.array("menuToolNUM", QStringLiteral("menuToolNUMH"), {"不列小数位", "一位小数位", "二位小数位", "三位小数位"}, 60,
            Checkable);
    b.item("menuToolLang", "选择语言", "Ctr64", SubMenu);
    // The keys would run Ctr65 to Ctr67; the next lines clear the section and key of the last
    // item, menuLangu(2).
    b.array("menuLangu", QStringLiteral("menuToolLang"), {"简体中文", "繁體中文", "English"}, 65, Checkable);
    // The third language keeps "English" in every language.
    t.back().section.clear();
    t.back().key.clear();
    b.separator("menuToolbar", QStringLiteral("menuTool"));
    b.item("menuToolOPt", "选项...", "Ctr67", 0, {}, QStringLiteral("menuTool"));

    b.menu("menuHelp", "帮助(&A)", "Ctr68");
    b.item("menuHelpt", "帮助主题", "Ctr69", 0, QKS(Qt::CTRL | Qt::Key_H));
    b.item("menuHelpFind", "搜索", "Ctr70");
    b.separator("menuHelpbar");
    b.item("menuHelpAbout", "关于我们", "Ctr72", 0, QKS(Qt::CTRL | Qt::Key_A));
    return t;
}

} // namespace

const std::vector<MenuEntry>& mainMenuTable()
{
    // A function-local static is initialised once, even if the first calls come at the same time,
    // and it lives until program exit.
    static const std::vector<MenuEntry> table = buildTable();
    return table;
}

} // namespace strevant::mainwindow
