#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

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

} // namespace strevant::core
