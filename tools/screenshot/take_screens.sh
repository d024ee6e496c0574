#!/bin/sh
# Renders every form and dialog of the pendant offscreen at its real size into docs/screens/,
# then pictures the running program against the simulator (the GUI tests that keep their
# pictures when PENDANT_SCREENS_DIR is set: every page of the main window, the Events page,
# the Changes dialog, the teaching page, I/O, viewer and 3D view with live data), and makes the
# help viewer's pictures in image/Help/ from both. Rerun it whenever a screen's look changes.
# Usage: tools/screenshot/take_screens.sh [BUILD_DIR]   (default: build-assets beside the sources)
#        PENDANT_SCREENS_LIVE=0 skips the live run (forms only); PENDANT_SCREENS_JOBS=N builds
#        with N jobs (default 4).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build-assets}"
cmake -S "$root" -B "$build" -G Ninja -DPENDANT_BUILD_BENCH=OFF >/dev/null
jobs="${PENDANT_SCREENS_JOBS:-4}"
cmake --build "$build" -j "$jobs" --target pendant_screenshot pendant_stage_resources >/dev/null
shot() { QT_QPA_PLATFORM=offscreen "$build/tools/screenshot/pendant_screenshot" --root "$build/stage" "$@"; }
out="$root/docs/screens"
help="$root/image/Help"
mkdir -p "$out"

main="--form TP_9.ui --demo"
servo_on="--hide tchXYdisableLbl --hide tchJntdisableLbl --hide tchMoveTodisableLbl --hide tchPathCheckdisableLbl"
# The open record's name has a blank: the shell would split it out of a variable, so a function
# passes it.
shot_target() { shot "$@" --set tchFileNameEdit=pick_place --set "tchFilePosName=pick [0]" --set "label_27=pick [0]" \
    --set "label_29=pick [0]"; }
shot $main --toolbar home --menu actionHome --show pageList=mainPage --show modelWidget=VaroPage \
    --set varoModelName=HXK6-0700P --set axisNum=6 --set serialNum=SN-2024-0042 --set MCSVersion="1.5.3, 2024-01-12" \
    --set HWVersion=0101 --set modeName=ENGINEER --set accountLabel2=admin --out "$out/main_page.png"
shot $main --toolbar home --menu actionHome --show pageList=mainPage --out "$out/main_page_no_robot.png"
shot_target $main --toolbar teaching --menu actionTeaching --show pageList=teachingPage --show tchPosBox=tchReplacePage \
    --show tchRightBox=tchRbMotionPage --show tchTargetPosBox=tchTargetXYPage --show tchCurPosBox=tchCurXYPage \
    --tab tabWidget_3=0 --check tchReplaceCurrentCoord_1 --check tchReplaceCurrentCoord_3 $servo_on \
    --out "$out/teaching_page.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=teachingPage --show tchPosBox=tchFilePage \
    --tab tabWidget_3=1 $servo_on --set tchFileNameEdit=pick_place --out "$out/teaching_positions.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=teachingPage --show tchPosBox=page \
    --tab tabWidget_3=2 --out "$out/teaching_programs.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=teachingPage --show tchPosBox=tchPosPage \
    --tab tabWidget_3=3 --out "$out/teaching_default_file.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=IOPage --out "$out/io_page_digital.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=IOPage --tab IOTabWidget=1 --out "$out/io_page_arm.png"
shot $main --toolbar teaching --menu actionTeaching --show pageList=viewerPage --set viewerFileNameEdit=pick_place \
    --out "$out/viewer_page.png"
shot $main --toolbar none --menu actionSetting --show pageList=settingPage --set dateTimeEdit="2024-03-05 09:12:44" \
    --set companyEdit="Robot Maker Co., Ltd." --set emailEdit=support@robotmaker.example \
    --set phoneEdit=+82-00-0000-0000 --set siteEdit=www.robotmaker.example --out "$out/setting_page.png"
shot $main --toolbar home --show pageList=loginPage --out "$out/login_page.png"
shot $main --toolbar home --show pageList=errorPage --disable menu --out "$out/error_page.png"
shot $main --toolbar home --show pageList=loadingPage --out "$out/loading_page.png"
for form in init Terminate Login Tool_Setting_Box setTool setPosture setCrossoverCounter setCrossoverCounter_View \
            Add_Target Help keypad keyboard keyboard_qline keyboard_memo encoder_resetter; do
    shot --form "$form.ui" --demo --out "$out/$form.png"
done
shot --form init.ui --set textEdit="Opening Robot... 192.168.0.23" --out "$out/init.png" 2>/dev/null || true
shot --form Terminate.ui --set exceptionMessageLbl="Exception : Teaching Pendant's IP address is not correct" \
    --set terminateHint="$(printf "What happened: the pendant's network did not get its address 192.168.0.123 within \
about a minute.\nWhat to do: check the pendant's network cable and its address setting, then switch the pendant off \
and on again.")" --out "$out/Terminate.png"
shot --form Add_Target.ui --set AT_PosName="pick [0]" --out "$out/Add_Target.png"
shot --form keypad.ui --set q_lineEdit=125.5 --out "$out/keypad.png"
shot --message notice --title "Key Switch" --text "$(printf "Turn to AUTO Mode\nThe pendant has logged out. To teach \
again, turn the key switch to TEACH and log in.")" --out "$out/msgbox_notice.png"
shot --message ok --title "ERR!" --text "Select Your Data" --out "$out/msgbox_ok.png"
shot --message ok --title "ERR!" --text "$(printf "Unreachable point error\nWhat to do: Choose a target inside the \
robot's working range (check the taught position, its posture and multi-turn value), or jog the robot closer first, \
then move again.")" --out "$out/msgbox_refusal.png"
shot --message choice --title "Question" --text "Are you sure to save Current Position?" --out "$out/msgbox_choice.png"

# The live run: the whole program (or its main window) against the simulator, through CTest for
# the simulator fixture.
if [ "${PENDANT_SCREENS_LIVE:-1}" != 0 ]; then
    live_targets="live_screens_sim_test events_page_live_sim_test events_page_test teach_versions_sim_test
                  teaching_page_sim_test teaching_tools_viewer_sim_test view3d_sim_test"
    # shellcheck disable=SC2086
    cmake --build "$build" -j "$jobs" --target $live_targets >/dev/null
    PENDANT_SCREENS_DIR="$out" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
        ctest --test-dir "$build" -R '^(LiveScreens|EventsPageLive|EventsPageTest|TeachVersionsSim|TeachingPageSim|TeachToolsSim|ViewerSimTest|View3dSim)\.' \
        -j 2 --timeout 300 >/dev/null || { echo "take_screens: a live run failed (ctest --test-dir $build)" >&2; exit 1; }
fi

# Help pictures: the pendant's own pages.
cp "$out/main_page.png" "$help/mainPage1.png"
shot $main --toolbar home --show pageList=mainPage --show modelWidget=ScaraPage --set scaraModelName=HXM4-0500 \
    --set modeName=USER --set accountLabel2=admin --out "$help/mainPage2.png"
cp "$out/login_page.png" "$help/login.png"
cp "$out/teaching_page.png" "$help/tchPage1.png"
shot_target $main --toolbar teaching --show pageList=teachingPage --show tchPosBox=tchReplacePage \
    --show tchRightBox=tchRbMotionPage $servo_on --tab tabWidget_3=1 --out "$help/tchPage2.png"
cp "$out/teaching_positions.png" "$help/tchFile.png"
shot_target $main --toolbar teaching --show pageList=teachingPage --show tchPosBox=tchReplacePage \
    --tab tabWidget_3=2 $servo_on --out "$help/tchTab.png"
cp "$out/Tool_Setting_Box.png" "$help/toolOffset.png"
cp "$out/io_page_digital.png" "$help/IOPage1.png"
cp "$out/io_page_arm.png" "$help/IOPage2.png"
cp "$out/viewer_page.png" "$help/viewerPage.png"
cp "$out/setting_page.png" "$help/settingPage.png"
# Where the live run pictured a screen, its help picture is the live one.
live() { if [ -f "$out/$1" ]; then cp "$out/$1" "$help/$2"; fi; }
live live_main_page.png mainPage1.png
live live_login_page.png login.png
live io_page_live.png IOPage1.png
live live_setting_page.png settingPage.png
live events_page_live.png eventsPage.png
live teach_changes_dialog.png changesDialog.png
echo "take_screens: wrote $out and the help pictures in $help"
