#pragma once

// The parameter read at link start: one FuncReadPara request per parameter
// address 350, 355 .. 1025, driven by the controller's replies, then the
// evaluation of the block (load channel, load cells, displacement source,
// full-stroke coefficient, extensometer zero) and the switch to streaming.
// Also the two readings of a ParamBuffer word and the load-cell calibration.

#include "device/devicestate.h"
#include "platform/vberrors.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <utility>

namespace strevant::platform {
class CommPort;
class ErrorScope;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {

class ControllerLink;
class DisplacementSensor;

using ParamTable = std::array<quint8, ParamBlockState::ParamBufferSize>;

// ---------------------------------------------------------------------------
// The parameter map

namespace para {
inline constexpr qint32 FirstAddress = 350;
inline constexpr qint32 LastAddress = 1020; // the last address stored
inline constexpr qint32 AddressStep = 5;
inline constexpr qint32 EndAddress = 1024;  // a request above it ends the read
inline constexpr int WordBytes = 4;

// ParamBuffer index of a parameter address: (address - 350) / 5 * 4.
constexpr int indexOf(qint32 address)
{
    return (address - FirstAddress) / AddressStep * WordBytes;
}

// Words of load channel 1, 2 or 3.
constexpr int ChZero(int channel) { return indexOf(FirstAddress + (channel - 1) * 120); }
constexpr int CapacityA(int channel) { return indexOf(FirstAddress + (channel - 1) * 120 + 90); }
constexpr int CapacityB(int channel) { return indexOf(FirstAddress + (channel - 1) * 120 + 95); }
// Channel 1 only.
inline constexpr int CapacityDiv = indexOf(450);
inline constexpr int LvdtZeroValue = indexOf(710);
inline constexpr int FullStrokeNumerator = indexOf(810);
inline constexpr int FullStrokeDenominator = indexOf(815);
inline constexpr int LoadChannel = indexOf(910);
inline constexpr int ExtSource = indexOf(915);
inline constexpr int CustomerNo = indexOf(920);
inline constexpr int FormatMarker = indexOf(925);
inline constexpr int LoadcellCount = indexOf(1015);

// FormatMarker of a block whose load-cell words are hexadecimal text; any
// other value: they are 32-bit little-endian binary.
inline constexpr qint32 HexTextFormat = 601;

static_assert(ChZero(3) == 192 && CapacityA(2) == 168 && CapacityB(3) == 268);
static_assert(CapacityDiv == 80 && LvdtZeroValue == 288 && FullStrokeNumerator == 368);
static_assert(LoadChannel == 448 && ExtSource == 452 && CustomerNo == 456 && FormatMarker == 460);
static_assert(LoadcellCount == 532 && indexOf(LastAddress) == 536);
} // namespace para

// ---------------------------------------------------------------------------
// Readings of a word

// The four bytes buffer[index] .. buffer[index + 3] as hexadecimal characters,
// most significant first: a byte of code 64 or more counts its code - 55, any
// other its code - 48 ("0259" 601, "FFFF" 65535, "00ff" 799, four zero bytes
// -209712). A position outside the table adds nothing and is reported as
// "ParaInteger(9) ..." through the prompts; the call never fails.
qint32 ParaInteger(const ParamTable& buffer, qint16 index, platform::Prompts& prompts);

// The four bytes buffer[index] .. buffer[index + 3] as a 32-bit signed
// little-endian integer. When any of them lies outside the table: 0, reported
// as "BTOResult(9) ...".
qint32 BTOResult(const ParamTable& buffer, qint16 index, platform::Prompts& prompts);

// ---------------------------------------------------------------------------
// What the parameter read shows

// The progress window of the read (frmOutInfo: labinfo, prbarinfo, labprogress).
class ProgressView {
public:
    virtual ~ProgressView() = default;

    // labinfo's caption, then the window is shown without modality (no change
    // when it is shown already).
    virtual void show(const QString& info) = 0;
    // prbarinfo's Value and labprogress's caption; loads the window (without
    // showing it) when it is not loaded.
    virtual void update(int value, const QString& text) = 0;
    // Unloads the window.
    virtual void close() = 0;
};

// What the parameter read and the load-cell calibration change on the main
// window.
class LinkWindowPort {
public:
    // menuSysPort(0..2), sysEncoderLvdt(0..2), menuToolCom, menuToolMoto
    // (the last two are single items: index 0).
    enum class Menu { SysPort, EncoderLvdt, ToolCom, ToolMoto };

    virtual ~LinkWindowPort() = default;

    // Indices are always those of existing items.
    virtual void setMenuCaption(Menu menu, int index, const QString& caption) = 0;
    virtual void setMenuEnabled(Menu menu, int index, bool enabled) = 0;
    virtual void setMenuChecked(Menu menu, int index, bool checked) = 0;
    // Label6 is made visible and shows the text.
    virtual void setLabel6(const QString& text) = 0;
    // The chart's XShowMax, YShowMax and LastDrawnIndex.
    virtual void setXShowMax(float value) = 0;
    virtual void setYShowMax(float value) = 0;
    virtual void setLastDrawnIndex(qint32 index) = 0;
    // The chart reset of a new full scale; the live readouts show 0.
    virtual void InitialDraw() = 0;
    virtual void ShowDot() = 0;
};

// Keeps what the parameter read sets, for tests and until the main window is
// there.
class LinkWindowStandIn : public LinkWindowPort {
public:
    void setMenuCaption(Menu menu, int index, const QString& caption) override
    {
        captions[{menu, index}] = caption;
    }
    void setMenuEnabled(Menu menu, int index, bool enabled) override
    {
        enabledItems[{menu, index}] = enabled;
    }
    void setMenuChecked(Menu menu, int index, bool checked) override
    {
        checkedItems[{menu, index}] = checked;
    }
    void setLabel6(const QString& text) override
    {
        label6Visible = true;
        label6 = text;
    }
    void setXShowMax(float value) override { XShowMax = value; }
    void setYShowMax(float value) override { YShowMax = value; }
    void setLastDrawnIndex(qint32 index) override { LastDrawnIndex = index; }
    void InitialDraw() override { ++initialDrawCount; }
    void ShowDot() override { ++showDotCount; }

    // Unset items read as the designed state: enabled, unchecked.
    bool isEnabled(Menu menu, int index) const
    {
        const auto it = enabledItems.find({menu, index});
        return it == enabledItems.end() || it->second;
    }
    bool isChecked(Menu menu, int index) const
    {
        const auto it = checkedItems.find({menu, index});
        return it != checkedItems.end() && it->second;
    }

    std::map<std::pair<Menu, int>, QString> captions;
    std::map<std::pair<Menu, int>, bool> enabledItems;
    std::map<std::pair<Menu, int>, bool> checkedItems;
    bool label6Visible = false;
    QString label6;
    float XShowMax = 0;
    float YShowMax = 0;
    qint32 LastDrawnIndex = -1;
    int initialDrawCount = 0;
    int showDotCount = 0;
};

// ---------------------------------------------------------------------------
// The read and the evaluation

class ParamBlock {
public:
    // A plain blocking wait in milliseconds (the default sleeps the thread).
    using Sleeper = std::function<void(int ms)>;

    // Failures of the evaluation that leave a value as it was: the classic
    // "control array element doesn't exist" for a menu index outside 0..2.
    static constexpr int MenuItemMissing = 340;

    ParamBlock(ParamBlockState& block, LinkState& link, LoadCellState& loadCell,
               RunState& run, const core::UnitState& units, ControllerLink& controller,
               platform::CommPort& port, const core::ModuleSub& texts,
               platform::Prompts& prompts, ProgressView& progress, LinkWindowPort& window,
               DisplacementSensor& sensor, Sleeper sleep = {});

    // The start of a read by the supervision timer: ParaAddress := 350,
    // CmdStopStream twice, ParaIndex := 0, ParaRead (the request for 350).
    void beginRead();

    // One parameter-mode receive event with the block of bytes it took: a
    // block whose first byte is ":" stores its bytes 9-12 as they came at
    // ParaIndex and advances ParaIndex by 4 and ParaAddress by 5; any other
    // block (also one too short to hold bytes 9-12) stores nothing. Then
    // ParaRead asks for the word at ParaAddress or ends the read.
    void onParaReply(QByteArrayView block);

    // One step of the read for ParaAddress: progress from address 365 on
    // (port open), the request, Label6; above 1024 the end of the read:
    // Streaming, progress closed, ParalistData, receive buffer emptied and
    // threshold 23, CmdStartStream, 50 ms, qovencoderZero_Click, 100 ms,
    // ShowDot, 100 ms. Failures are reported as "ParaRead()".
    void ParaRead();

    // The evaluation of the block (called by ParaRead at the end of a read;
    // failures are reported as "ParaRead()").
    void ParalistData();

    // The load-cell calibration of channel 1, 2 or 3 from the block, in the
    // encoding FormatMarker tells.
    void LoadcellPara(qint16 channel);
    void LoadcellParaOld(qint16 channel);
    void LoadcellParaNew(qint16 channel);

    // The word at a ParamBuffer index (ParaInteger / BTOResult over the block).
    qint32 ParaInteger(qint16 index) const;
    qint32 BTOResult(qint16 index) const;

private:
    void paralistData(platform::ErrorScope& err, platform::VbError& failure);
    void loadcellPara(qint16 channel, bool hexText);

    ParamBlockState& block_;
    LinkState& link_;
    LoadCellState& loadCell_;
    RunState& run_;
    const core::UnitState& units_;
    ControllerLink& controller_;
    platform::CommPort& port_;
    const core::ModuleSub& texts_;
    platform::Prompts& prompts_;
    ProgressView& progress_;
    LinkWindowPort& window_;
    DisplacementSensor& sensor_;
    Sleeper sleep_;
};

} // namespace strevant::device
