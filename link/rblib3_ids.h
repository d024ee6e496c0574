// Command ids of the controller's command channel (the "cmd" member of a request), in the
// names the engineers use.
#pragma once

namespace pendant {

// The ids run from 1 to 61 without a gap or a repeat, and 0 is no command. The number itself is
// what a request carries, so changing one here without the controller makes the same request mean
// another command. A new command takes the next free number instead of shifting the ones after it.
inline constexpr int _NOP = 1;
inline constexpr int _SVSW = 2;
inline constexpr int _PLSMOVE = 3;
inline constexpr int _MTRMOVE = 4;
inline constexpr int _JNTMOVE = 5;
inline constexpr int _PTPMOVE = 6;
inline constexpr int _CPMOVE = 7;
inline constexpr int _SET_TOOL = 8;
inline constexpr int _CHANGE_TOOL = 9;
inline constexpr int _ASYNCM = 10;
inline constexpr int _PASSM = 11;
inline constexpr int _OVERLAP = 12;
inline constexpr int _MARK = 13;
inline constexpr int _JMARK = 14;
inline constexpr int _IOCTRL = 15;
inline constexpr int _ZONE = 16;
inline constexpr int _J2R = 17;
inline constexpr int _R2J = 18;
inline constexpr int _SYSSTS = 19;
inline constexpr int _TRMOVE = 20;
inline constexpr int _ABORTM = 21;
inline constexpr int _JOINM = 22;
inline constexpr int _SLSPEED = 23;
inline constexpr int _ACQ_PERMISSION = 24;
inline constexpr int _REL_PERMISSION = 25;
inline constexpr int _SET_MDO = 26;
inline constexpr int _ENABLE_MDO = 27;
inline constexpr int _DISABLE_MDO = 28;
inline constexpr int _PMARK = 29;
inline constexpr int _VERSION = 30;
inline constexpr int _ENCRST = 31;
inline constexpr int _SAVEPARAMS = 32;
inline constexpr int _CALCPLSOFFSET = 33;
inline constexpr int _SET_LOG_LEVEL = 34;
inline constexpr int _FSCTRL = 35;
// The _MT ids have no fixed distance from the ids they are named after: _PTPMOVE is 6 and
// _PTPMOVE_MT is 43, while _MARK is 13 and _MARK_MT is 44. One cannot be computed from the other.
inline constexpr int _PTPPLAN = 36;
inline constexpr int _CPPLAN = 37;
inline constexpr int _PTPPLAN_W_SP = 38;
inline constexpr int _CPPLAN_W_SP = 39;
inline constexpr int _SYSCTRL = 40;
inline constexpr int _OPTCPMOVE = 41;
inline constexpr int _OPTCPPLAN = 42;
inline constexpr int _PTPMOVE_MT = 43;
inline constexpr int _MARK_MT = 44;
inline constexpr int _J2R_MT = 45;
inline constexpr int _R2J_MT = 46;
inline constexpr int _PTPPLAN_MT = 47;
inline constexpr int _PTPPLAN_W_SP_MT = 48;
inline constexpr int _JNTRMOVE = 49;
inline constexpr int _JNTRMOVE_WO_CHK = 50;
inline constexpr int _CPRMOVE = 51;
inline constexpr int _CPRPLAN = 52;
inline constexpr int _CPRPLAN_W_SP = 53;
inline constexpr int _SUSPENDM = 54;
inline constexpr int _RESUMEM = 55;
inline constexpr int _GETMT = 56;
inline constexpr int _RELBRK = 57;
inline constexpr int _CLPBRK = 58;
inline constexpr int _ARCMOVE = 59;
inline constexpr int _CIRMOVE = 60;
inline constexpr int _MMARK = 61;

// Equals the highest id, because the ids start at 1 and have no gaps. It is written by hand and
// must grow with each id added; a table indexed directly by id needs one element more, 62.
inline constexpr int kCommandCount = 61;

}  // namespace pendant
