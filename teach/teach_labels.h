// Names and code values of the teach file: member names, record keys, data type and
// replace codes. One place for every spelling the file, the tables and the screens share.
#pragma once

#include <cstdint>
#include <string_view>

namespace pendant::teach {

// Document members of the current layout, and the version below which the older layout is used.
inline constexpr std::string_view LBL_VERSION = "version";
inline constexpr std::string_view LBL_TEACH_DATA = "teach_data";
inline constexpr std::string_view LBL_FRAME_OFFSET = "frame_offset";
inline constexpr std::string_view LBL_TOOL_OFFSET = "tool_offset";
inline constexpr std::int64_t intVerOld = 100;

// Document members of the older layout.
inline constexpr std::string_view OLD_TEACH_DATA = "teachdata";
inline constexpr std::string_view OLD_BASE_OFFSET = "baseoffset";
inline constexpr std::string_view OLD_TOOL_OFFSET = "tooloffset";

// Teach record keys (the teach data table's column names).
inline constexpr std::string_view LBLSourceIndex = "idx";
inline constexpr std::string_view LBLPositionName = "PositionName";
inline constexpr std::string_view LBLArrayIndex = "Array";
inline constexpr std::string_view LBLDataType = "DataType";
inline constexpr std::string_view LBLReplace = "Replace";
inline constexpr std::string_view LBLDateTime = "DateTime";
inline constexpr std::string_view LBLPosX = "PosX";
inline constexpr std::string_view LBLPosY = "PosY";
inline constexpr std::string_view LBLPosZ = "PosZ";
inline constexpr std::string_view LBLPosRz = "PosRz";
inline constexpr std::string_view LBLPosRy = "PosRy";
inline constexpr std::string_view LBLPosRx = "PosRx";
inline constexpr std::string_view LBLPosPosture = "PosPosture";
inline constexpr std::string_view LBLPosMulti = "PosMulti";
inline constexpr std::string_view LBLJnt1 = "Jnt1";
inline constexpr std::string_view LBLJnt2 = "Jnt2";
inline constexpr std::string_view LBLJnt3 = "Jnt3";
inline constexpr std::string_view LBLJnt4 = "Jnt4";
inline constexpr std::string_view LBLJnt5 = "Jnt5";
inline constexpr std::string_view LBLJnt6 = "Jnt6";
inline constexpr std::string_view LBLPls1 = "Pls1";
inline constexpr std::string_view LBLPls2 = "Pls2";
inline constexpr std::string_view LBLPls3 = "Pls3";
inline constexpr std::string_view LBLPls4 = "Pls4";
inline constexpr std::string_view LBLPls5 = "Pls5";
inline constexpr std::string_view LBLPls6 = "Pls6";
inline constexpr std::string_view LBLVarInt = "VarInt";
inline constexpr std::string_view LBLVarFloat = "VarFloat";
inline constexpr std::string_view LBLFrameNo = "FrameNo";
inline constexpr std::string_view LBLToolNo = "ToolNo";
inline constexpr std::string_view LBLRobotNo = "RobotNo";
inline constexpr std::string_view LBLDescription = "Description";
// The display name column, written to the file beside the 32 record keys.
inline constexpr std::string_view DSPLBLPositionName = "Position Name";

inline constexpr std::string_view POSITION_LABELS[6] = {LBLPosX, LBLPosY, LBLPosZ, LBLPosRz, LBLPosRy, LBLPosRx};
inline constexpr std::string_view JOINT_LABELS[6] = {LBLJnt1, LBLJnt2, LBLJnt3, LBLJnt4, LBLJnt5, LBLJnt6};
inline constexpr std::string_view PULSE_LABELS[6] = {LBLPls1, LBLPls2, LBLPls3, LBLPls4, LBLPls5, LBLPls6};

// Offset record keys (frame and tool offset tables).
inline constexpr std::string_view LBLOfsX = "OfsX";
inline constexpr std::string_view LBLOfsY = "OfsY";
inline constexpr std::string_view LBLOfsZ = "OfsZ";
inline constexpr std::string_view LBLOfsRz = "OfsRz";
inline constexpr std::string_view LBLOfsRy = "OfsRy";
inline constexpr std::string_view LBLOfsRx = "OfsRx";
inline constexpr std::string_view OFFSET_LABELS[6] = {LBLOfsX, LBLOfsY, LBLOfsZ, LBLOfsRz, LBLOfsRy, LBLOfsRx};

// "DataType" codes.
inline constexpr std::int64_t DATATYPE_UDf = 0;
inline constexpr std::int64_t DATATYPE_Pos = 1;
inline constexpr std::int64_t DATATYPE_Jnt = 2;
inline constexpr std::int64_t DATATYPE_Pls = 3;
inline constexpr std::int64_t DATATYPE_Int = 4;
inline constexpr std::int64_t DATATYPE_Flt = 5;
inline constexpr std::int64_t DATATYPE_Frm = 6;
inline constexpr std::int64_t DATATYPE_Tol = 7;

// "Replace" codes and the "Array" value of a single variable.
inline constexpr std::int64_t REPLACE_INI = 0;
inline constexpr std::int64_t REPLACE_FIN = 1;
inline constexpr std::int64_t ARYINDX_NotAry = -1;

}  // namespace pendant::teach
