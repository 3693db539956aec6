// The texts that tell the user how a run ended, UTF-8, for every front end.
#pragma once

#include <string>

#include "app/batch/run_host.h"

// "正常に終了しました。", "ユーザーによって中断されました。" or "原因不明のエラーが発生しました。".
std::string OutcomeMessage(int value);

// One failed file as a sentence: "cannot read the PED file in/A.PED: No such file or directory".
std::string FailureMessage(const FileFailure& failure);
