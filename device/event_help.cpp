/*
 * Explains event and error codes to the operator: what a code means and what to do about it. Two
 * constant tables hold the controller's error numbers with their help, and build_all joins them
 * with hand-written entries for the pendant's own events into one list, made on first use.
 * code_help finds an entry through a hash from code text to list position, and the text functions
 * build on that lookup: code_help_text gives a full page, what_to_do_line a single line, and
 * with_what_to_do adds that line to a message. The list and the hash do not change once built,
 * which keeps the stored positions valid.
 */
#include "device/event_help.h"

#include "device/event_record.h"
#include "link/err.h"

#include <QHash>

namespace pendant::events {

namespace {

// What to do, shared by codes whose remedy is the same.
constexpr const char* kRetryThenService =
    "Try the operation again. If the code comes back, restart the controller; if it still comes back, note the "
    "code and the time and call service.";
// Used for the category 2 rows where the command itself was not understood: name, type, parameter,
// format or length. Rows 2/1 (external device) and 2/4 (program number) carry their own remedy,
// because the operator can put those right without comparing releases. The text names a place in
// the menus, so it has to follow if that menu is renamed.
constexpr const char* kPendantSoftware =
    "The pendant and the controller do not agree on a command. Check that the pendant and the controller tools "
    "are the same release (Settings, software update); if they are, call service with the code and the time.";
// Shared by 3/10, 3/11 and 3/12, where the target itself is the trouble. Row 3/13 differs: there a
// joint would leave its range on the way, so its own text advises smaller steps or a point in
// between.
constexpr const char* kTarget =
    "Choose a target inside the robot's working range (check the taught position, its posture and multi-turn "
    "value), or jog the robot closer first, then move again.";
// Serves the two speed rows 3/14 and 3/37 and also the pendant's own speed limit event, so the
// wording has to suit both a programmed move and jogging.
constexpr const char* kSlower = "Lower the speed (or the jog speed slider) and move again, away from the limit.";
// The steps are in the order the operator performs them: the stop is released before Reset, and
// the servo comes on after it. The text serves rows 3/15, 5/1 and 10/9 as well as the emergency
// stop event, so a change here shows in all four.
constexpr const char* kStopCleared =
    "Make the cell safe, release the emergency stop and hold the enable switch, press Reset, switch the servo on "
    "and start again.";
// For refusals where someone else has control: 3/1, 3/18, 4/10 and 10/11. The other client must
// let go before a new try can succeed, which is why stopping it comes first in the text.
constexpr const char* kPermission =
    "Another program or pendant holds the robot. Stop the robot program or the other client, put the key switch "
    "in teach mode, and try again.";
// One remedy for the whole sensor, from both tables: 3/25 to 3/30, 4/17, 4/18, 10/52 and 11/27.
// Row 3/24 is left out because no sensor is fitted there, and 10/50 and 10/51 point to the robot
// program instead.
constexpr const char* kForceSensor =
    "Check the force sensor's cable, power and settings. If the code comes back, call service.";
// For mistakes in the robot program itself, found in category 4 and status 10 rows. The text sends
// the reader to the program's log because the code alone does not tell which line failed.
constexpr const char* kProgram =
    "Correct the robot program (its log names the line), press Reset on the controller status, and start it "
    "again.";
// Covers 4/26 and 4/33, where the teach data are already open. The neighbouring rows on file
// version and format have their own texts, since closing another program would not help there.
constexpr const char* kTeachFile =
    "Close the teach data in the other program, or convert or restore the teach file, then open it again.";
// The strictest remedy: the robot stays stopped and Reset waits for service. It is the usual
// choice for the critical errors of status 11, and also serves 3/21, 3/99 and 5/6. No status 10
// row uses it. Take care when moving a row from here to kResetThenService, as that text tells the
// operator to press Reset at once.
constexpr const char* kService =
    "Do not run the robot. Switch the servo off, note the code and the time, and call service. Reset only when "
    "service says so.";
// Milder than kService: the operator may press Reset and restart the controller before calling
// anyone. No status 11 row uses it, so a critical error never tells the operator to begin with
// Reset.
constexpr const char* kResetThenService =
    "Press Reset on the controller status. If the code comes back, restart the controller; if it still comes back, "
    "call service.";
// For lost or uncertain joint positions: 3/22, 5/5, 10/7 and 11/20 to 11/24. The robot must not be
// moved before the encoder reset. The text promises that the wizard opens by itself, so the two
// have to be kept in step.
constexpr const char* kEncoder =
    "The robot has lost its position. Run the encoder reset wizard (it opens by itself) with service's help "
    "before moving the robot.";
// Doubles as a marker: what_to_do_line compares an entry's action with this exact text and leaves
// the line out when they match. An entry that needs no action should therefore use this constant
// and not a similar sentence, which would be shown. The comparison reads it as Latin-1 while the
// table rows are decoded as UTF-8, so it must stay plain ASCII to match on both paths.
constexpr const char* kNothing = "Nothing to do.";

// One row of the command error table. It holds plain pointers to string literals, which live as
// long as the program, so the table needs no allocation; build_all makes the QString copies. The
// row has no title, because that comes from command_error_text for the same two numbers.
struct CommandHelp {
    // Runs from 1 to 5 in the table and is part of the key: code 1 occurs in every category with a
    // different meaning each time.
    int category;
    // Unique within its category, and not continuous: category 3 goes from 4 to 10 and from 37 to
    // 99. The rows are therefore walked one by one and not indexed by number.
    int code;
    const char* meaning;
    // Either one of the shared remedies above or a sentence for this row alone. Decoded as UTF-8,
    // like the meaning.
    const char* action;
};

// Every entry of the controller's command error table.
const CommandHelp kCommandHelp[] = {
    {1, 1, "The controller ran out of memory while handling the command.", kRetryThenService},
    {1, 2, "The controller was handed a file or connection it no longer has.", kRetryThenService},
    {2, 1, "The controller could not reach an external device the command needs.",
     "Check the external device's cable and power, then try again."},
    {2, 2, "The command's name was not one the controller knows.", kPendantSoftware},
    {2, 3, "The command code had the wrong type.", kPendantSoftware},
    {2, 4, "The program number was outside the allowed range.", "Pick a program number the controller holds."},
    {2, 5, "A parameter name of the command was not known.", kPendantSoftware},
    {2, 6, "A parameter of the command had the wrong type.", kPendantSoftware},
    {2, 7, "The command's data were not in the expected format.", kPendantSoftware},
    {2, 8, "A list parameter of the command had the wrong length or type.", kPendantSoftware},
    {3, 0, "The controller reported no error.", kNothing},
    {3, 1, "The controller did not allow the robot to move: the pendant does not hold the motion permission.",
     kPermission},
    {3, 2, "A value of the command (speed, position, tool) was outside its allowed range.",
     "Check the speed, the target and the tool values, then try again."},
    {3, 3, "The command's values do not fit together.", "Check the target and the tool values, then try again."},
    {3, 4, "The controller cannot change this parameter now (for example while the robot moves).",
     "Stop the robot, then change the parameter again."},
    {3, 10, "The controller could not plan a path to the target.", kTarget},
    {3, 11, "The target lies outside a joint's moving range.", kTarget},
    {3, 12, "The robot cannot reach the target (too far, or no arm posture reaches it).", kTarget},
    {3, 13, "On the way to the target a joint would leave its moving range.",
     "Move in smaller steps or by joints, or teach a point in between, then move again."},
    {3, 14, "On the way to the target a joint would turn faster than it can.", kSlower},
    {3, 15, "The robot was stopped by the emergency stop, or the enable switch was let go.", kStopCleared},
    {3, 16, "The robot is paused.", "Resume or reset the robot program, then try again."},
    {3, 17, "A command failed while the robot was moving.", kRetryThenService},
    {3, 18, "The controller would not hand the robot over to the pendant.", kPermission},
    {3, 19, "Too many motion commands were waiting at the controller.",
     "Wait until the robot has finished its motion, then move again."},
    {3, 20, "The controller could not save a parameter.", kRetryThenService},
    {3, 21, "The robot did not come to a stop in the time allowed.", kService},
    {3, 22, "The controller could not compute the encoder offset.", kEncoder},
    {3, 23, "Too many motion commands were sent at once.", "Wait until the robot stops, then move again."},
    {3, 24, "The command needs a force sensor, but none is fitted.", "Use a command that needs no force sensor."},
    {3, 25, "The force sensor did not answer.", kForceSensor},
    {3, 26, "The force sensor's data were damaged (frame error 1).", kForceSensor},
    {3, 27, "The force sensor's data were damaged (frame error 2).", kForceSensor},
    {3, 28, "The force sensor sent data that make no sense.", kForceSensor},
    {3, 29, "The force sensor is in a state the controller does not know.", kForceSensor},
    {3, 30, "The force sensor's gain setting is wrong.", kForceSensor},
    {3, 31, "The controller's joint command buffer is full.", "Wait until the robot stops, then move again."},
    {3, 32, "The controller could not reach its shared memory.", kResetThenService},
    {3, 33, "The controller could not set up its shared memory.", kResetThenService},
    {3, 34, "A reserved code; a controller should not report it.", kRetryThenService},
    {3, 35, "The user home position has not been set.", "Teach the user home position first, then move there."},
    {3, 36, "A reserved code; a controller should not report it.", kRetryThenService},
    {3, 37, "The motion asked for more than the allowed speed.", kSlower},
    {3, 99, "An error inside the robot control system.", kService},
    {4, 1, "The robot program passed a value of the wrong type.", kProgram},
    {4, 2, "The robot program passed a value outside its range.", kProgram},
    {4, 3, "The robot program used a parameter name that does not exist.", kProgram},
    {4, 4, "The robot program used an object that belongs to nothing.", kProgram},
    {4, 5, "The robot program asked for a motion outside the allowed range.", kProgram},
    {4, 6, "The controller lost contact with the robot arm.",
     "Check the cable between controller and arm, restart the controller, and call service if it comes back."},
    {4, 7, "The robot could not be started up.", kResetThenService},
    {4, 8, "A file the robot program needs was not found.",
     "Copy the missing file to the controller, then start again."},
    {4, 9, "A robot program cannot run while the key switch is in teach mode.",
     "Turn the key switch to automatic mode to run the program."},
    {4, 10, "The robot program was not allowed to move the robot.", kPermission},
    {4, 11, "The robot program used an index past the end of a list.", kProgram},
    {4, 12, "The robot program asked for a name that is not there.", kProgram},
    {4, 13, "The robot program could not reach the shared memory.", kResetThenService},
    {4, 14, "The robot program passed too many values to a call.", kProgram},
    {4, 15, "The robot program passed too much data to a call.", kProgram},
    {4, 16, "An area box was given two identical corner points.", "Give the area box distinct corner points."},
    {4, 17, "The force sensor's zero could not be set.", kForceSensor},
    {4, 18, "The force sensor's data could not be read.", kForceSensor},
    {4, 19, "A communication error inside the robot program library.", kRetryThenService},
    {4, 20, "An area box's points lie in one plane, so it has no volume.", "Give the area box points that span a box."},
    {4, 21, "The robot program cannot start while the controller is in an error state.",
     "Clear the error and press Reset, then start the program."},
    {4, 22, "The robot program cannot start in the controller's present mode.",
     "Check the key switch and the controller mode, then start the program."},
    {4, 23, "The robot program could not sign in with the system manager.", kResetThenService},
    {4, 24, "The robot program called sleep outside its main thread.", kProgram},
    {4, 25, "The robot program called a hook outside its main thread.", kProgram},
    {4, 26, "The teach data are already open.", kTeachFile},
    {4, 27, "The teach data cannot be opened while in teach mode.",
     "Open the teach data from the teaching page instead."},
    {4, 28, "The teach file is of an old version.", "Convert the teach file to the present version, then open it."},
    {4, 29, "The teach file's version is not supported.", "Use a teach file written for this controller."},
    {4, 30, "The teach data were used before they were opened.", kProgram},
    {4, 31, "The teach data were changed but opened read-only.", kProgram},
    {4, 32, "The file name is not allowed.", "Use a name of letters, digits and underscores."},
    {4, 33, "Another process has the teach data open.", kTeachFile},
    {4, 34, "The teach file is already up to date.", kNothing},
    {4, 35, "The teach file is not in the teach data format.", "Restore the teach file from a backup."},
    {4, 36, "A file could not be opened.", "Check the file exists and the controller's storage is not full."},
    {4, 37, "A file could not be opened for writing.", "Check the controller's storage is not full or read-only."},
    {4, 38, "The robot program uses two robot classes that cannot be used together.", kProgram},
    {4, 98, "An error the robot program library did not handle.", kRetryThenService},
    {4, 99, "An error the robot program library did not handle.", kRetryThenService},
    {5, 1, "The robot was stopped by the emergency stop.", kStopCleared},
    {5, 2, "The robot was stopped by the program's terminate instruction.", "Start the program again when ready."},
    {5, 3, "The robot was stopped by an error in the robot control program.", kResetThenService},
    {5, 4, "The robot was stopped by an error in the system program.", kResetThenService},
    {5, 5, "The robot was stopped because it lost its absolute position.", kEncoder},
    {5, 6, "The emergency stop took longer than allowed.", kService},
    {5, 7, "The robot was stopped because the force sensor detected a force.",
     "Check for a collision or a part in the way, clear it, then reset and start again."},
    {5, 99, "The robot was stopped by an error nobody handled.", kRetryThenService},
};

// One row of the system error table, built like CommandHelp but with a status in place of the
// category. Keeping the two types and tables apart lets build_all pair each with its own functions
// for code and title, so the numbers of one scheme are not read as those of the other.
struct SystemHelp {
    // Either 10 or 11. The numbers restart under each, so 10/1 is a missing start-up script while
    // 11/1 is a system manager that could not start.
    int status;
    // Has gaps, such as 21 to 40 under status 10 and 44 to 47 under status 11. A new row can go in
    // at its number without touching the others.
    int code;
    const char* meaning;
    // Must not be null or left out of a row: an empty action would leave a bare "What to do:" in
    // the help texts.
    const char* action;
};

// Every entry of the controller's system error table (10: program error E, 11: critical error C).
const SystemHelp kSystemHelp[] = {
    {10, 1, "The controller's start-up script is missing.", kResetThenService},
    {10, 2, "The controller's start-up script failed.", kResetThenService},
    {10, 3, "The robot program could not be started.", kProgram},
    {10, 4, "No robot program was chosen to run.", "Choose the robot program, then start it."},
    {10, 5, "The robot program was started in a mode where it cannot run.",
     "Check the key switch and the controller mode, press Reset, then start again."},
    {10, 6, "The robot program moved the robot before opening it.", kProgram},
    {10, 7, "The robot program ran while the robot had lost its position.", kEncoder},
    {10, 8, "The robot program ended abnormally.", kProgram},
    {10, 9, "The robot program opened the robot during an emergency stop.", kStopCleared},
    {10, 10, "The robot program opened the robot with the servo off.",
     "Switch the servo on, press Reset, then start the program again."},
    {10, 11, "The robot program could not get the robot (another client holds it).", kPermission},
    {10, 12, "The robot program lost contact with the system manager.", kResetThenService},
    {10, 13, "The robot program did not handle an emergency stop.", kProgram},
    {10, 14, "The robot program's exit failed.", kProgram},
    {10, 15, "The robot program ended with an error it did not handle.", kProgram},
    {10, 16, "The robot program did not handle a slowing stop.", kProgram},
    {10, 17, "The system did not shut down properly.", kResetThenService},
    {10, 18, "The memory I/O could not be reached.", kResetThenService},
    {10, 19, "The robot program made the robot object twice.", kProgram},
    {10, 20, "The robot program opened the robot twice.", kProgram},
    {10, 21, "The robot program called the robot from a thread that may not.", kProgram},
    {10, 40, "The teaching program ended abnormally.", "Press Reset, then open the teach data again."},
    {10, 50, "The robot program used the force sensor before opening it.", kProgram},
    {10, 51, "The robot program did not handle a force sensor event.", kProgram},
    {10, 52, "The force sensor device could not be reached.", kForceSensor},
    {10, 53, "The user folder on the controller has grown past its limit.",
     "Delete or move old files from the controller's user folder, then press Reset."},
    {10, 99, "Another robot program error.", kProgram},
    {11, 1, "The system manager could not start.", kService},
    {11, 2, "The system manager ended abnormally.", kService},
    {11, 3, "The system manager lost contact with the motion control.", kService},
    {11, 4, "An error happened while jogging.", kService},
    {11, 5, "The control manager ended abnormally.", kService},
    {11, 6, "The controller's storage is full.", "Free space on the controller's storage, then restart it."},
    {11, 7, "The network connection with the teach pendant failed.",
     "Check the pendant cable and its plugs, then restart the controller."},
    {11, 10, "A joint's drive circuit failed.", kService},
    {11, 11, "A joint motor drew too much current.", kService},
    {11, 12, "A joint's brake failed.", kService},
    {11, 13, "A joint needed more torque than allowed (a collision or a heavy load).",
     "Check for a collision or an overload, then call service before moving again."},
    {11, 14, "A joint motor was overloaded.",
     "Let the motor cool down, lighten the load or slow the program, then call service."},
    {11, 15, "The drive voltage dropped.", "Check the controller's mains supply, then call service."},
    {11, 16, "The power unit failed.", kService},
    {11, 17, "A joint's servo motor failed.", kService},
    {11, 18, "A joint failed its first check at servo on.", kService},
    {11, 19, "A joint failed its second check at servo on.", kService},
    {11, 20, "A joint moved too fast while the power was off, so its position was lost.", kEncoder},
    {11, 21, "A joint's home position was not saved, so its position is lost.", kEncoder},
    {11, 22, "A joint's encoder reported an error, so its position is lost.", kEncoder},
    {11, 23, "A joint's encoder failed, so its position is lost.", kEncoder},
    {11, 24, "A joint's position was lost by a person's action (for example a cable pulled).", kEncoder},
    {11, 25, "A joint could not change its state.", kService},
    {11, 26, "The I/O at the top of the arm failed.", kService},
    {11, 27, "The force sensor failed.", kForceSensor},
    {11, 28, "The controller's internal monitor failed.", kService},
    {11, 29, "A cooling fan stopped.", "Switch the controller off, clean or replace the fan, then call service."},
    {11, 30, "The braking resistor failed (error 1).", kService},
    {11, 31, "The main power relay broke down.", kService},
    {11, 32, "The emergency stop circuit is wired wrong.", "Check the emergency stop wiring, then call service."},
    {11, 33, "The mode circuit is wired wrong.", "Check the key switch (mode) wiring, then call service."},
    {11, 34, "The control power supply failed.", kService},
    {11, 35, "The inrush resistor overheated.",
     "Wait for it to cool down before switching on again, then call service."},
    {11, 36, "The braking resistor failed (error 2).", kService},
    {11, 37, "The braking resistor failed (error 3).", kService},
    {11, 38, "The safety circuit failed.", kService},
    {11, 39, "The EtherCAT link to the drives was lost.", "Check the drive cables, then restart the controller."},
    {11, 40, "The two door circuit signals disagree.", "Check the door switch and its wiring, then call service."},
    {11, 41, "The two mode circuit signals disagree.", "Check the key switch and its wiring, then call service."},
    {11, 42, "A drive is in the wrong state.", kService},
    {11, 43, "An interrupt message was lost.", kService},
    {11, 44, "A drive reported overspeed.", kService},
    {11, 47, "A joint did not reach its position.", "Check for a collision or an overload, then call service."},
    {11, 48, "The arm I/O power failed.", "Check the arm I/O wiring for a short circuit, then call service."},
    {11, 58, "The SPI circuit failed.", kService},
    {11, 59, "A robot system file is damaged.", kService},
    {11, 60, "A controller task failed.", kService},
    {11, 61, "A joint's parameters are wrong.", kService},
    {11, 89, "An EtherCAT communication error.", "Check the drive cables, then restart the controller."},
    {11, 90, "A motion error.", kService},
    {11, 91, "A joint reached its motion limit.", kService},
    {11, 92, "A joint's parameters are wrong.", kService},
    {11, 93, "An encoder failed.", kService},
    {11, 94, "A board of the controller failed.", kService},
    {11, 95, "EtherCAT timing failed (Sync0-PDI).", kService},
    {11, 96, "EtherCAT timing failed (Sync0-PWM).", kService},
    {11, 98, "The controller's power was cut without a shutdown.",
     "Check the mains supply and that the controller is shut down properly before it is switched off."},
    {11, 99, "Another critical error.", kService},
};

// Builds the whole list by value: first the 13 hand-written entries, then the system rows, then
// the command rows. Should two entries ever have the same code, both stay in this list, but
// code_help finds the later one, because inserting into its hash replaces the earlier position. A
// new hand-written entry must therefore not reuse a code that a table row produces.
std::vector<CodeHelp> build_all() {
    // Each entry is code, title, meaning, action. All four are text, so two of them swapped would
    // still compile and show up only on the screen. The shared remedies are read as Latin-1 here
    // but as UTF-8 in the table rows below; both give the same result as long as those constants
    // are plain ASCII.
    std::vector<CodeHelp> all{
        {QString::fromLatin1(code::kEmergencyStop), QStringLiteral("Emergency Stop"),
         QStringLiteral("An emergency stop button was pressed (or the enable switch let go); the robot stopped and "
                        "the servo went off. The event lasts until the stop is released."),
         QString::fromLatin1(kStopCleared)},
        {QString::fromLatin1(code::kServoOn), QStringLiteral("Servo on"),
         QStringLiteral("The robot's motors were switched on."), QString::fromLatin1(kNothing)},
        {QString::fromLatin1(code::kServoOff), QStringLiteral("Servo off"),
         QStringLiteral("The robot's motors were switched off (by the operator, a stop or an error)."),
         QStringLiteral("Switch the servo on again when the robot may move.")},
        {QString::fromLatin1(code::kSingular), QStringLiteral("Singular Point"),
         QStringLiteral("The robot is at or near a singular point, where a straight-line motion cannot be held; "
                        "jogging slows down. The event lasts while the controller reports it."),
         QStringLiteral("Jog by joints to move the arm away from the singular point, then go on.")},
        {QString::fromLatin1(code::kSpeedLimit), QStringLiteral("Err:Speed Limit"),
         QStringLiteral("The motion hit the speed limit; the controller holds the speed down."),
         QString::fromLatin1(kSlower)},
        {QString::fromLatin1(code::kAngleLimit), QStringLiteral("Err:Angle Limit"),
         QStringLiteral("A joint reached its angle limit."),
         QStringLiteral("Jog the joint back, away from its limit, and choose another path.")},
        {QString::fromLatin1(code::kLinkLost), QStringLiteral("Link to the controller lost"),
         QStringLiteral("The pendant lost its command connection to the controller (cable, network, or the "
                        "controller stopped answering). The pendant ends its run."),
         QStringLiteral("Check the pendant cable and the controller's power, then start the pendant again.")},
        {QString::fromLatin1(code::kStatusLost), QStringLiteral("Controller status lost"),
         QStringLiteral("The controller's status stopped arriving; the screen's values were not live and motion was "
                        "refused. The event lasts until the status comes back."),
         QStringLiteral("Check the cable and the controller. If it does not come back, restart the controller.")},
        {QString::fromLatin1(code::kWatcherEnded), QStringLiteral("Watcher stopped"),
         QStringLiteral("One of the pendant's watch threads (alarm or I/O watcher) ended after repeated failures; "
                        "motion stays refused."),
         QStringLiteral("Restart the pendant. If it happens again, send the Infolog file to service.")},
        {QString::fromLatin1(code::kLogin), QStringLiteral("Login"), QStringLiteral("An operator logged in."),
         QString::fromLatin1(kNothing)},
        {QString::fromLatin1(code::kLoginFailed), QStringLiteral("Login failed"),
         QStringLiteral("Someone tried to log in with a wrong identifier or password."),
         QStringLiteral("Nothing, if it was a typing slip. Many in a row may mean someone is guessing: tell the "
                        "cell's supervisor.")},
        {QString::fromLatin1(code::kLogout), QStringLiteral("Logout"), QStringLiteral("The operator logged out."),
         QString::fromLatin1(kNothing)},
        {QString::fromLatin1(code::kNotSent), QStringLiteral("Motion command not answered"),
         QStringLiteral("A motion command got no answer from the controller (the link broke or it did not reply)."),
         QStringLiteral("Check the link to the controller, then try the motion again.")},
    };
    // The table gives the meaning and the action, while the code text and title are computed from
    // the numbers. Row 11/39, for example, passes 11 and 39 to both functions.
    for (const SystemHelp& h : kSystemHelp) {
        // Taking the key from system_error_code and not spelling it out in the table ties lookup
        // to that function's format: a change there carries over to this list without edits to the
        // rows.
        all.push_back({system_error_code(h.status, h.code), QString::fromStdString(system_error_text(h.status, h.code)),
                       QString::fromUtf8(h.meaning), QString::fromUtf8(h.action)});
    }
    // Same pattern with the command functions. Category and code must go in that order: both are
    // plain integers, so 3/1 passed as 1/3 would compile and file the help under another code.
    for (const CommandHelp& h : kCommandHelp) {
        all.push_back({command_error_code(h.category, h.code),
                       QString::fromStdString(command_error_text(h.category, h.code)), QString::fromUtf8(h.meaning),
                       QString::fromUtf8(h.action)});
    }
    return all;
}

}  // namespace

// The list is built on the first call and shared from then on. C++ runs the initialiser of a local
// static once even when several threads arrive together, and the list is const afterwards, so the
// reference can be kept and read without a lock.
const std::vector<CodeHelp>& all_code_help() {
    static const std::vector<CodeHelp> all = build_all();
    return all;
}

// Finds the help for a code by exact, case-sensitive match; spaces around the code are not
// trimmed. Returns a copy of the entry, or nullopt for a code that is not in the list, which
// callers must test before using the result.
std::optional<CodeHelp> code_help(const QString& code) {
    // Built once, on the first lookup, so later calls cost one hash access and not a walk through
    // the list. It stores positions and not copies of the entries, which is sound because the list
    // neither grows nor changes order after it is built.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        // This call makes sure the list exists before the hash is filled, whichever of the two is
        // asked for first.
        const auto& all = all_code_help();
        // Position 0 is the emergency stop entry and position 13 the first system row, 10/1.
        for (int i = 0; i < static_cast<int>(all.size()); ++i) map.insert(all[static_cast<std::size_t>(i)].code, i);
        return map;
    }();
    const auto found = index.constFind(code);
    // Must come before the dereference below, since the end iterator has no value to read.
    if (found == index.constEnd()) return std::nullopt;
    return all_code_help()[static_cast<std::size_t>(*found)];
}

// Makes the full help page for one code. Unlike what_to_do_line it never returns an empty text: an
// unknown code gets a page of its own that repeats the code and sends the operator to service.
QString code_help_text(const QString& code) {
    const std::optional<CodeHelp> help = code_help(code);
    if (!help) {
        return QStringLiteral(
                   "%1\n\nThis code has no help on this pendant (a newer controller may report it).\n\n"
                   "What to do: note the code and the time and ask service.")
            .arg(code);
    }
    // All four values go into a single arg call, which fills the places in one pass. Chained calls
    // would search the text already inserted, so a "%3" inside a title would be replaced by
    // mistake. simplified() turns line breaks and runs of spaces in the title into single spaces,
    // which keeps the heading on one line.
    return QStringLiteral("%1  %2\n\nWhat it means: %3\n\nWhat to do: %4")
        .arg(help->code, help->title.simplified(), help->meaning, help->action);
}

// Gives the remedy as one line to put under a message, or an empty string when there is none to
// show. That covers two cases: a code without help, and an action equal to kNothing, as for login
// and logout. The whole text is compared, so the failed login entry, whose action merely starts
// with "Nothing", still gets its line.
QString what_to_do_line(const QString& code) {
    const std::optional<CodeHelp> help = code_help(code);
    // A line saying there is nothing to do is no help under a message that needs none.
    if (!help || help->action == QLatin1String(kNothing)) return {};
    // The prefix is the same wording as in code_help_text, so the operator meets one phrase in
    // both places.
    return QStringLiteral("What to do: ") + help->action;
}

// Adds the remedy below a message. For the servo-off code the result is the message, a line break
// and "What to do: Switch the servo on again when the robot may move."
QString with_what_to_do(const QString& text, const QString& code) {
    const QString line = what_to_do_line(code);
    // Returning early leaves the message exactly as it came, without a trailing line break, so
    // callers can pass any code without checking first whether it has help.
    if (line.isEmpty()) return text;
    return text + QLatin1Char('\n') + line;
}

}  // namespace pendant::events
