/*
 * Maps a key of the window's key preview to a command. F1 to F3 and the arrow keys are refused
 * while a test runs, F7 to F9 always give a command, and Space depends on the run state. Any other
 * key gives no command.
 */
#include "mainwindow/maincommands.h"

#include <Qt>

namespace strevant::mainwindow {

std::optional<KeyCommand> keyCommand(int key, bool testRunning)
{
    switch (key) {
    case Qt::Key_F1:
        return testRunning ? std::nullopt : std::optional(KeyCommand::Start);
    case Qt::Key_F2:
        return testRunning ? std::nullopt : std::optional(KeyCommand::Save);
    case Qt::Key_F3:
        return testRunning ? std::nullopt : std::optional(KeyCommand::DeviceZero);
    case Qt::Key_F7:
        return KeyCommand::Open;
    case Qt::Key_F8:
        return KeyCommand::Wizard;
    case Qt::Key_F9:
        return KeyCommand::Close;
    case Qt::Key_Space:
        // Space either stops the running test or, when idle, stops the motor.
        return testRunning ? KeyCommand::Stop : KeyCommand::MotorStop;
    case Qt::Key_Up:
        return testRunning ? std::nullopt : std::optional(KeyCommand::Rise);
    case Qt::Key_Down:
        return testRunning ? std::nullopt : std::optional(KeyCommand::Fall);
    default:
        return std::nullopt;
    }
}

} // namespace strevant::mainwindow
