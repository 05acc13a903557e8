#pragma once

// One way for a handler to show what went wrong, so forms hold no try/catch of their own:
//
//     Guard([&] { DeleteGzxm(code); cds->deleteRow(row); });
//
// A Refusal (a rule the request broke) is shown bare as a notice titled "提示"; any other
// failure is shown in the failure's own words for the action (below). Guard returns true when
// the handler ran to its end, false when it was stopped and its failure shown; nothing escapes.

#include <QString>

#include <exception>
#include <functional>

enum class Failure {
    Error,         // "出现错误(" + message + ")" titled "出现错误" (ShowError)
    SaveFailed,    // "保存失败(" + message + ")" titled "错误"
    SaveError,     // "保存错误(" + message + ")" titled "错误"
    DeleteFailed,  // "删除失败(" + message + ")" titled "错误"
    EntryError,    // an AppError (a refusal too) bare, titled "提示" with the error icon: an entry
                   // the user must correct; anything else as Error
};

bool Guard(const std::function<void()>& handler, Failure failure = Failure::Error);

// Shows a failure caught elsewhere in the words Guard would use.
void ShowFailure(const std::exception& e, Failure failure);

// A refusal of an entry check found by the form itself: titled "提示" with the error icon.
void ShowEntryError(const QString& text);
