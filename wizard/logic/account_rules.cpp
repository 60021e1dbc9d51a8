/*
 * Decides which single problem an account entry has and maps it to its message key. The empty
 * check runs before the match check, so an entry with an empty field and differing passwords
 * reports FieldEmpty.
 */
#include "logic/account_rules.h"

namespace account_rules {

AccountProblem checkAccount(const QString& user, const QString& password, const QString& again)
{
    // One empty field is enough, even when the other two match: user "a" with both passwords empty
    // gives FieldEmpty.
    if (user.isEmpty() || password.isEmpty() || again.isEmpty())
        return AccountProblem::FieldEmpty;
    if (password != again)
        return AccountProblem::PasswordMismatch;
    return AccountProblem::None;
}

AccountProblem checkBigPondAccount(const QString& user, const QString& password, const QString& again,
                                   const QString& loginServer)
{
    // The server is checked first, so an empty server gives FieldEmpty whatever the other three
    // hold.
    if (loginServer.isEmpty())
        return AccountProblem::FieldEmpty;
    return checkAccount(user, password, again);
}

QString messageKey(AccountProblem problem)
{
    switch (problem) {
    case AccountProblem::FieldEmpty:
        return QStringLiteral("IDS_STRING_FIELD_EMPTY");
    case AccountProblem::PasswordMismatch:
        return QStringLiteral("IDS_STRING_PW_DISMATCH");
    case AccountProblem::None:
        break;
    }
    return {};
}

}  // namespace account_rules
