#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <vector>

namespace strevant::core {

// The logged-in user; set by the log-in window only.
struct UserSession {
    qint16 CurrentUserType = 0;
    qint32 CurrentUserNo = 0;
    QString CurrentUserName;
};

// Display units and the number format of the live readouts. A displayed
// value is the stored one (N, mm) divided by its factor.
struct UnitState {
    float ForceUnitFactor = 0;
    float LengthUnitFactor = 0;
    QString ValueFormat;
};

// The alarm centre's shared switches and the main window's alarm members.
struct AlarmState {
    qint16 QovErrorType = 0; // current alarm kind, 0 when none
    qint16 frmAlarmFlag = 0; // 1 while the System menu has the alarm centre open
    bool AlarmAutoSave = true;
    bool AlarmAutoShow = true;
};

// The chosen specimen's row as the test run, the chart and the results use it.
struct SpecimenState {
    qint32 CurrentStuffId = 0;
    float BreakDropPercent = 0;
    quint8 AutoZeroFlag = 0;
    float SectionArea = 0;
    float SpecimenWidth = 0;
    float SpecimenThick = 0;
    qint32 GaugeLength = 0;
    QVariant ForceDecayPercent; // as stored: a number, or null
    float BreakTotalLength = 0; // mm, total length after fracture typed at the last save
};

// The test batch the wizard chose, and the wizard's hand-over values.
struct BatchState {
    QString CurrentBatchNo;  // TestParm ExaminNo of the batch in use
    QString CurrentTestName; // its test name, shown in the main window's labinfo
    QString SpecimenSerial;  // serial of the wizard's last new batch
    qint16 qovform1counter = 0; // tests saved since the wizard last created a batch
    qint16 qovguide = 0;        // 1 while the specimen window was opened from the wizard
    qint16 QovguideExit = 0;    // the wizard's exit: 55 cancelled, anything else finished
};

// The run parameters of the test standard the last finished wizard chose;
// all 0 until then. Written only by the wizard command, read by the test run.
struct RunParams {
    float StdDispTarget = 0;  // mm; 0 switches the displacement target off
    float StdForceTarget = 0; // N; 0 switches the force target off
    float StdHoldTime = 0;    // s, hold time of either target
    float StdNullForce = 0;   // N; the force-drop end rules need a peak above it
    float StdRunSpeed = 0;    // mm/min
    float StdReturnSpeed = 0; // mm/min; 0 = no automatic return
    qint16 StdDirection = 0;  // MotionState code: 1 up, 3 down
};

// The stored tests laid over each other on the chart. The history's loader
// fills it: TestSampleEnd[0] is 0 and TestSampleEnd[k] is the cumulative
// number of samples after test k, so test k occupies the samples
// TestSampleEnd[k - 1] to TestSampleEnd[k] - 1 and the last entry equals
// SampleCount.
struct StoredTests {
    bool ShowingStoredTests = false;
    std::vector<qint32> TestSampleEnd;
};

} // namespace strevant::core
