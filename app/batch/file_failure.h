// What a run records of an error about one of its files.
#pragma once

#include <exception>
#include <string>

#include "analysis/ped_check.h"
#include "app/batch/run_host.h"

// The reason alone when the error is about the failure's own file, which is named beside it;
// an error about another file keeps that file's path.
std::string CauseText(const std::exception& error, const std::string& file);
FailureKind KindOf(const std::exception& error);
FailureKind KindOf(PedRefusal refusal);
