// SPDX-License-Identifier: Apache-2.0
// The emulator commands a key or a key pad button may stand for, by their catalogue ids.
#pragma once

namespace veskkey {

// Each id is also the catalogue id of the command's name; 20300 titles the list.
enum Command : int {
  kCommandsTitle = 20300,
  kAttention = 20301,
  kBackSpace = 20302,
  kBackSpaceDestructive = 20303,
  kCentSign = 20304,
  kClear = 20305,
  kCopy = 20306,
  kCut = 20307,
  kCursorDown = 20308,
  kCursorEnd = 20309,
  kCursorHome = 20310,
  kCursorLeft = 20311,
  kCursorRight = 20312,
  kCursorSelect = 20313,
  kCursorUp = 20314,
  kDecimalPoint = 20315,
  kDelete = 20316,
  kDeleteWord = 20317,
  kDivideSign = 20318,
  kDup = 20319,
  kEnter = 20320,
  kEraseEof = 20321,
  kEraseInput = 20322,
  kFastCursorDown = 20323,
  kFastCursorLeft = 20324,
  kFastCursorRight = 20325,
  kFastCursorUp = 20326,
  kFieldEnd = 20327,
  kFieldMark = 20328,
  kInsert = 20329,
  kNewLine = 20330,
  kNextField = 20331,
  kNextWord = 20332,
  kNothingDefined = 20333,
  kPaste = 20334,
  kPA1 = 20335,  // PA1-PA3 follow each other
  kPF1 = 20338,  // PF1-PF24 follow each other
  kPlusSign = 20362,
  kPreviousField = 20363,
  kPreviousWord = 20364,
  kPrintScreen = 20365,
  kReset = 20366,
  kSelectDown = 20367,
  kSelectToEnd = 20368,
  kSelectToHome = 20369,
  kSelectLeft = 20370,
  kSelectRight = 20371,
  kSelectUp = 20372,
  kSubtractSign = 20373,
  kSysReq = 20374,
  kTimesSign = 20375,
};

constexpr int PF(int n) { return kPF1 + n - 1; }
constexpr int PA(int n) { return kPA1 + n - 1; }

}  // namespace veskkey
