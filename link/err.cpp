/*
 * Turns the controller's numeric error keys into text for the operator. Two constant tables are
 * searched by a pair of numbers, one for failed commands and one for system errors. The text
 * functions ask the table first and build a sentence of their own when the key is absent, so an
 * unknown code still shows its numbers. Nothing here changes after start-up, so calls need no
 * order and no lock.
 */
#include "link/err.h"

#include <algorithm>

namespace pendant {

// Transcribed from the controller's error catalogue; texts must stay exactly as the
// controller's documentation gives them (double spaces and trailing blanks included).
constinit const std::array<ErrcodeEntry, 92> _errcode = {{
    {1, 1, "Unable to allocate memory.", "", 4},
    {1, 2, "Invalid descriptor", "", 4},
    {2, 1, "Unable to connect to external device.", "", 4},
    {2, 2, "Invalid command (CMD) key", "", 4},
    {2, 3, "Invalid code data type", "", 4},
    {2, 4, "Program is out of range.", "", 4},
    {2, 5, "Invalid parameter key", "", 4},
    {2, 6, "Invalid parameter data type", "", 4},
    {2, 7, "Invalid data format", "", 4},
    {2, 8, "Invalid parameter array type", "", 4},
    {3, 0, "No error", "", 0},
    {3, 1, "Robot operation not permitted.", "", 4},
    {3, 2, "Parameter out of range.", "", 4},
    {3, 3, "Invalid parameters", "", 4},
    {3, 4, "Unable to change parameters.", "", 4},
    {3, 10, "Robot motion planning error", "", 4},
    {3, 11, "Position is outside of robot joint's moving ranges.", "", 4},
    {3, 12, "Unreachable point error", "", 4},
    {3, 13, "Exceeded robot joint's moving ranges during operations.", "", 4},
    {3, 14, "Exceeded robot joint's maximum speed.", "", 4},
    {3, 15, "Emergency Stop \n(or Enable Switch disabled) ", "", 1},
    {3, 16, "Paused", "", 1},
    {3, 17, "Command (CMD) error occurred during operation.", "", 4},
    {3, 18, "unable to obtain authorization for robot operation.", "", 4},
    {3, 19, "CommandList buffer overflow", "", 3},
    {3, 20, "Unable to save parameter.", "", 4},
    {3, 21, "Unable to stop within specified time.", "", 4},
    {3, 22, "Unable to calculate pulse offset", "", 4},
    {3, 23, "Number of motion CMD overflow", "", 4},
    {3, 24, "No force sensor", "", 1},
    {3, 25, "No response from force sensor", "", 4},
    {3, 26, "Frame error 1 with force sensor", "", 4},
    {3, 27, "Frame error 2 with force sensor", "", 4},
    {3, 28, "Invalid data from force sensor", "", 4},
    {3, 29, "Unknown status of force sensor", "", 4},
    {3, 30, "Invalid gain of force sensor", "", 4},
    {3, 31, "Joint buffer is full", "", 4},
    {3, 32, "Unable to access shared memory", "", 4},
    {3, 33, "Unable to map shared memory", "", 4},
    {3, 34, "(Reserved)", "", 4},
    {3, 35, "User home position is not defined.", "", 4},
    {3, 36, "(Reserved)", "", 4},
    {3, 37, "Motion command exceeded speed limit.", "", 4},
    {3, 99, "Robot control system error", "", 5},
    {4, 1, "Invalid data type", "", 4},
    {4, 2, "Parameter out of range", "", 4},
    {4, 3, "Invalid parameter key", "", 4},
    {4, 4, "Invalid parent object", "", 4},
    {4, 5, "Exceeded the operable range.", "", 4},
    {4, 6, "Communication error with the robot manipulator.", "", 4},
    {4, 7, "Unable to initialize the robot.", "", 4},
    {4, 8, "File not found.", "", 4},
    {4, 9, "Unable to execute a robot program in Teaching mode.", "", 4},
    {4, 10, "Robot operation not permitted.", "", 4},
    {4, 11, "Index out of range", "", 4},
    {4, 12, "Key not found.", "", 4},
    {4, 13, "Unable to access shared memory", "", 4},
    {4, 14, "Too many argument", "", 4},
    {4, 15, "Data length is too much", "", 4},
    {4, 16, "Invalid points at Area_Box, same position.", "", 4},
    {4, 17, "(ForceSensor) Unable to set zero offset", "", 4},
    {4, 18, "(ForceSensor) Unable to read data", "", 4},
    {4, 19, "Communication error", "", 4},
    {4, 20, "Invalid Points at Area_Box, determinant equals 0", "", 4},
    {4, 21, "Unable to start user program in error state", "", 4},
    {4, 22, "Unable to start user program in invalid mode", "", 4},
    {4, 23, "Unable to register to System manager", "", 4},
    {4, 24, "sleep api must be called in main thread", "", 4},
    {4, 25, "hook api must be called in main thread", "", 4},
    {4, 26, "Teachdata is already opened.", "", 4},
    {4, 27, "Unable to open during Teach mode.", "", 4},
    {4, 28, "teach_data is too old! Please convert it.", "", 4},
    {4, 29, "unsupported teachdata version!", "", 4},
    {4, 30, "teach_data is not opened.", "", 4},
    {4, 31, "teach_data is not opened with R/W.", "", 4},
    {4, 32, "Invalid file name.", "", 4},
    {4, 33, "teach_data is already opened by another process.", "", 4},
    {4, 34, "Upgrade is not needed.", "", 4},
    {4, 35, "Invalid teach_data format", "", 4},
    {4, 36, "Unable to open file", "", 4},
    {4, 37, "Unable to R/W open file", "", 4},
    {4, 38, "Unable to use RobSys class with k730Robot class", "", 4},
    {4, 98, "Unprocessed error", "", 4},
    {4, 99, "Unprocessed error", "", 5},
    {5, 1, "Emergency stop", "", 4},
    {5, 2, "Stopped by the terminate instruction.", "", 4},
    {5, 3, "Error in the robot control program.", "", 4},
    {5, 4, "Error in the system program.", "", 4},
    {5, 5, "ABS lost", "", 4},
    {5, 6, "Timeout in emergency stop process", "", 4},
    {5, 7, "Stopped by force sensor detection.", "", 4},
    {5, 99, "Unprocessed error", "", 4},
}};

// Keyed by status and code together: code 1 means a missing "init.py" under status 10 and a system
// manager that did not start under status 11. The array size must change here and in the header
// when an entry is added or removed. Too many entries fail to compile, but too few leave zeroed
// ones at the end, and the key 0, 0 would then find an empty message. constinit has the table
// ready before any dynamic initialisation runs.
constinit const std::array<SyserrEntry, 85> _syserr_msg = {{
    {10, 1, "\"init.py\" not found."},
    {10, 2, "Error in \"init.py\""},
    {10, 3, "Unable to execute the robot program."},
    {10, 4, "No robot program was set."},
    {10, 5, "Robot program was in an unexecutable mode."},
    {10, 6, "Robot motion API was called before the k730Robot class's open ( ) was called."},
    {10, 7, "Robot program was executed while the ABS lost."},
    {10, 8, "Robot program terminated abnormally."},
    {10, 9, "k730Robot class's open() was called while emergency stop."},
    {10, 10, "k730Robot class's open() was called while servo off."},
    {10, 11, "unable to obtain authorization for robot operation."},
    {10, 12, "Robot program failed to communicate with the system manager."},
    {10, 13, "Exception of emergency stop was not caught."},
    {10, 14, "Robot program's exit() terminated abnormally."},
    {10, 15, "Robot program terminated with an exception."},
    {10, 16, "Exception of deceleration stop was not caught."},
    {10, 17, "System's terminating process was not completed properly."},
    {10, 18, "Unable to access the memory I/O."},
    {10, 19, "k730Robot class's instance was made multiple times in a process."},
    {10, 20, "k730Robot class's open() was called multiple times in a process."},
    {10, 21, "Invalid call of API from another thread occurred."},
    {10, 40, "Teaching Program terminated abnormally."},
    {10, 50, "Force sensor API was called before the force sensor's open() was called."},
    {10, 51, "Exception of the force sensor event was not caught."},
    {10, 52, "Unable to access the force sensor's device."},
    {10, 53, "Used size under /home/k730usr exceeds limit"},
    {10, 99, "Other error"},
    {11, 1, "Unable to start the system manager."},
    {11, 2, "System manager terminated abnormally."},
    {11, 3, "System manager failed to communicate with the control."},
    {11, 4, "Error occurred during Jog mode."},
    {11, 5, "Control manager terminated abnormally."},
    {11, 6, "Not enough free space on storage."},
    {11, 7, "Error occurred in the ethernet connection with Teaching Pendant"},
    {11, 10, "(Joint) Circuit error"},
    {11, 11, "(Joint) Current over"},
    {11, 12, "(Joint) Brake error"},
    {11, 13, "(Joint) Torque over"},
    {11, 14, "(Joint) Overload error for motor"},
    {11, 15, "(Joint) Driving voltage decreased"},
    {11, 16, "(Joint) Power unit error"},
    {11, 17, "(Joint) Servo motor error"},
    {11, 18, "(Joint) Error occurred at servo motor On check 1"},
    {11, 19, "(Joint) Error occurred at servo motor On check 2"},
    {11, 20, "(Joint) ABS  lost: Over speed error during power shut-off"},
    {11, 21, "(Joint) ABS  lost: ABS's home position was not saved"},
    {11, 22, "(Joint) ABS  lost: Encoder detection error"},
    {11, 23, "(Joint) ABS  lost: Encoder detector error"},
    {11, 24, "(Joint) ABS  lost: ABS lost occurred due to human factors."},
    {11, 25, "(Joint) Cannot change state"},
    {11, 26, "Error occurred at the top I/O."},
    {11, 27, "Error occurred at the force sensor."},
    {11, 28, "Error occurred in the internal monitor process."},
    {11, 29, "Cooling fan stopped."},
    {11, 30, "Regenerative resistor error 1 occurred."},
    {11, 31, "Main circuit relay breakdown."},
    {11, 32, "Wiring error in \"emergency stop circuit\""},
    {11, 33, "Wiring error in \"mode circuit\""},
    {11, 34, "Control power supply error"},
    {11, 35, "The rush prevent resistor occurred a heat error"},
    {11, 36, "Regenerative resistor error 2"},
    {11, 37, "Regenerative resistor error 3"},
    {11, 38, "Safety circuit error"},
    {11, 39, "Ethercat communication lost"},
    {11, 40, "Duplication signal inconsistency in the \"door circuit.\""},
    {11, 41, "Duplication signal inconsistency in the \"mode circuit.\""},
    {11, 42, "Slave state unmatch error"},
    {11, 43, "Communication error occurred for interrupt."},
    {11, 44, "Slave error occurred in over speed."},
    {11, 47, "Positioning error"},
    {11, 48, "ArmI/O power error"},
    {11, 58, "SPI circuit error"},
    {11, 59, "Robot system file corrupted."},
    {11, 60, "Task error"},
    {11, 61, "(Joint) Parameter error"},
    {11, 89, "Ethercat communication error"},
    {11, 90, "Motion error"},
    {11, 91, "(Joint) Motion limit error"},
    {11, 92, "(Joint) Parameter error"},
    {11, 93, "ENC error"},
    {11, 94, "Board error"},
    {11, 95, "Ethercat Sync0-PDI error"},
    {11, 96, "Ethercat Sync0-PWM error"},
    {11, 98, "Unexpected power shutdown."},
    {11, 99, "Other types of error"},
}};

namespace {

// Words for the category number, used when a command error has no table entry. Any number outside
// 1 to 5 gets the default, so the sentence built around it stays complete. The views point at
// string literals and never expire.
std::string_view category_name(int category) {
    switch (category) {
    case 1: return "resources";
    case 2: return "request format";
    case 3: return "robot control";
    case 4: return "robot program library";
    case 5: return "stop cause";
    default: return "unknown category";
    }
}

}  // namespace

// Finds the entry whose category and code both match. Codes repeat between categories, so neither
// number is enough: 3-10 is a motion planning error, 4-10 an operation that is not permitted.
std::optional<ErrcodeEntry> find_errcode(int category, int code) {
    // A linear scan, so the table needs no sorting; with a duplicated key the first entry would
    // win. The lambda may capture by reference because it is finished with before the function
    // returns.
    const auto it = std::find_if(_errcode.begin(), _errcode.end(),
                                 [&](const ErrcodeEntry& e) { return e.category == category && e.code == code; });
    // A missing key is an ordinary result, not an error: command_error_text goes on to its own
    // wording.
    if (it == _errcode.end()) return std::nullopt;
    // Returns a copy of the entry. Its string views still point at the literals in the table, so
    // the copy stays valid for as long as the caller keeps it.
    return *it;
}

// The same search over the system errors, keyed by status and code. It hands back the message
// alone, since the caller already holds the two numbers.
std::optional<std::string_view> find_syserr_msg(int status, int code) {
    const auto it = std::find_if(_syserr_msg.begin(), _syserr_msg.end(),
                                 [&](const SyserrEntry& e) { return e.status == status && e.code == code; });
    // Happens for the gaps in the numbering, for example status 11 with code 45, which lies
    // between the entries 44 and 47.
    if (it == _syserr_msg.end()) return std::nullopt;
    // The view refers to a string literal, so it stays valid without a copy.
    return it->message;
}

// Chooses the text in three steps: the table's message, the special text for a failed command
// channel, then a general sentence with the numbers in it. The key 3, 0 is in the table too and
// gives "No error", so a text coming back does not by itself mean that something failed.
std::string command_error_text(int category, int code) {
    // The table has priority: if it ever gained an entry for the channel failure key, that entry
    // would replace the special text below.
    if (const auto entry = find_errcode(category, code)) return std::string(entry->message);
    // This key stands for a broken command link rather than an answer from the controller, so the
    // operator is sent to the cable and the controller's state. Both numbers must match; another
    // code in the same category falls through to the general sentence.
    if (category == kChannelFailureCategory && code == kChannelFailureCode) {
        return "The controller did not answer: the command link failed (connection closed or replies out of "
               "order). Check the network cable and that the controller is running, then try again.";
    }
    // For 3, 40 this reads "Controller error 3-40 (robot control): no description is known for
    // this code." and then the service advice; for 7, 1 the bracket says "unknown category". The
    // numbers are kept in the text because they are all that identifies the fault. The category
    // name is converted to std::string because a string_view cannot simply be added to one.
    return "Controller error " + std::to_string(category) + "-" + std::to_string(code) + " (" +
           std::string(category_name(category)) +
           "): no description is known for this code. Note the numbers and contact after-sales service.";
}

// Sorts a whole result into four cases, and the order of the tests matters: not sent, refused with
// a key, succeeded, refused without a key.
std::string command_error_text(const CommandResult& result) {
    // Tested first because a command that never left has no reply to examine, and the cause is the
    // connection, not the command.
    if (!result.sent()) {
        return "The command could not be sent: the connection to the controller is down. Check the network "
               "cable and that the controller is running.";
    }
    // A key is looked for before ok(), so a result that carries one is described by it. The pair
    // is passed to the overload above, which also covers unknown keys and the channel failure.
    if (const auto key = result.error_key()) return command_error_text(key->first, key->second);
    // Lets a caller pass a successful result too; it gets the same words as table entry 3, 0.
    if (result.ok()) return "No error";
    // Reached only when the command was sent, is not ok and has no key. The raw reply is put into
    // the text because nothing else describes the refusal.
    return "The controller refused the command without giving a reason (reply " + result.to_json() + ").";
}

// The counterpart of command_error_text for the status record: the table's message if there is
// one, otherwise a sentence made from the two numbers.
std::string system_error_text(int status, int code) {
    if (const auto message = find_syserr_msg(status, code)) return std::string(*message);
    // The letter follows the status: 10 with code 30 becomes "program error E30", 11 with code 45
    // becomes "critical error C45". For any other status both numbers are spelled out, so 12 with
    // code 5 becomes "error 5 of status 12".
    const std::string label = status == 10   ? "program error E" + std::to_string(code)
                              : status == 11 ? "critical error C" + std::to_string(code)
                                             : "error " + std::to_string(code) + " of status " + std::to_string(status);
    return "Controller " + label + ": no description is known for this code. Note it and contact after-sales service.";
}

}  // namespace pendant
