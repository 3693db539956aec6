#include "app/batch/outcome_text.h"

namespace {

const char* WhatFailed(RunStep step) {
  switch (step) {
    case RunStep::LoadRegister:
      return "cannot read the register ";
    case RunStep::ReadPed:
      return "cannot read the PED file ";
    case RunStep::WriteReport:
      return "cannot write the report ";
    case RunStep::KeepRegister:
      return "cannot keep the damaged register, so the register was not written: ";
    case RunStep::StoreRegister:
      return "cannot write the register ";
    case RunStep::WriteIndex:
      return "cannot write the batch index ";
  }
  return "";
}

}  // namespace

std::string OutcomeMessage(int value) {
  switch (value) {
    case RunOutcome::Completed:
      return "正常に終了しました。";
    case RunOutcome::Cancelled:
      return "ユーザーによって中断されました。";
    default:
      return "原因不明のエラーが発生しました。";
  }
}

std::string FailureMessage(const FileFailure& failure) {
  return WhatFailed(failure.Step) + failure.File + ": " + failure.Cause;
}
