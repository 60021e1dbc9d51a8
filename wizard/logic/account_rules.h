#pragma once

#include <QString>

// The checks of the PPPoE, PPTP, L2TP and BigPond account entries. Nothing is trimmed: a
// space is content.
namespace account_rules {

enum class AccountProblem { None, FieldEmpty, PasswordMismatch };

AccountProblem checkAccount(const QString& user, const QString& password, const QString& again);
// BigPond also needs its login server, free text.
AccountProblem checkBigPondAccount(const QString& user, const QString& password, const QString& again,
                                   const QString& loginServer);

// The message key of a problem; empty for None.
QString messageKey(AccountProblem problem);

}  // namespace account_rules
