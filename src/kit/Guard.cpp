/*
 * Runs a handler and shows any failure as a message box whose words and title depend on the
 * Failure kind. It returns whether the handler completed.
 */
#include "kit/Guard.h"

#include "platform/AppError.h"
#include "platform/widgets/Messages.h"

namespace {

void showWrapped(const QString& prefix, const std::exception& e)
{
    // The prefix already carries the opening bracket, so only the closing one is added. For
    // example, "保存失败(" plus "disk full" becomes "保存失败(disk full)".
    ShowMessage(prefix + ErrorText(e) + QStringLiteral(")"), QStringLiteral("错误"), MsgIcon::Error);
}

} // namespace

void ShowEntryError(const QString& text) { ShowMessage(text, QStringLiteral("提示"), MsgIcon::Error); }

void ShowFailure(const std::exception& e, Failure failure)
{
    switch (failure) {
    case Failure::Error:
        ShowError(e);
        return;
    case Failure::SaveFailed:
        showWrapped(QStringLiteral("保存失败("), e);
        return;
    case Failure::SaveError:
        showWrapped(QStringLiteral("保存错误("), e);
        return;
    case Failure::DeleteFailed:
        showWrapped(QStringLiteral("删除失败("), e);
        return;
    case Failure::EntryError:
        // Only an AppError is shown bare as an entry error; any other exception falls back to the
        // general error wording.
        if (dynamic_cast<const AppError*>(&e))
            ShowEntryError(ErrorText(e));
        else
            ShowError(e);
        return;
    }
}

bool Guard(const std::function<void()>& handler, Failure failure)
{
    try {
        handler();
        return true;
    } catch (const Refusal& r) {
        if (failure == Failure::EntryError)
            ShowEntryError(r.text());
        else
            ShowInfo(r.text());
    } catch (const std::exception& e) {
        ShowFailure(e, failure);
    }
    return false;
}
