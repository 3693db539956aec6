// The texts that tell a person how a run ended, UTF-8, in the language of the messages: the
// window always shows them in Japanese, the command line in its locale's language.
#pragma once

#include <string>

#include "app/batch/run_host.h"
#include "app/messages/messages.h"
#include "platform/file_error.h"

// The whole text of a run's end. A completed run says "正常に終了しました。", a cancelled one
// "ユーザーによって中断されました。". After failures: how many horses got their report, then
// each failure once, one line for the failures of one step and cause in one folder:
//   3頭中1頭のレポートを出力しました。
//   次のファイルでエラーが発生しました。
//   in/ の2ファイル: PEDファイルを読み込めません（ファイルまたはフォルダーが見つかりません）
// and last where a damaged register was kept. File names show their control characters as
// visible symbols (platform/visible_text.h), since the text goes to a terminal or a window. A
// refused run says why it did nothing: the register is in use by another run (with its process id),
// or its lock file cannot be created.
// A run that wrote an index ends with the line that names it: "一覧ページ: out/index.html".
std::string OutcomeText(const RunOutcome& outcome, const Messages& messages);

// Empty when the run had all its workers; else that it went on with those the system started:
// "8 workers were asked for, but the system started only 2: the run went on with them."
std::string WorkersNote(const RunOutcome& outcome, const Messages& messages);
// The text of a window's closing box: the outcome, then the workers' note when fewer started
// than the run wanted, then how many reports went into which folder:
// "レポート3件の出力先: /home/user/Documents/Corvane/".
std::string ClosingText(const RunOutcome& outcome, const std::string& folder,
                        const Messages& messages);

// What failed and why, without the file: "PEDファイルを読み込めません（…）".
std::string FailureSentence(const FileFailure& failure, const Messages& messages);

// Why a file failed, in the words of the messages' language: "アクセスが許可されていません".
// `systemText` is the system's reason, or what is wrong in the file; it may be empty.
std::string FailureCause(FailureKind kind, const std::string& systemText, const Messages& messages);

// The kind of failure that a FileError says.
FailureKind KindOfFileError(const FileError& error);

// One failure with its file: "in/A.PED: cannot read the PED file: No such file or directory".
std::string FailureLine(const FileFailure& failure, const Messages& messages);
