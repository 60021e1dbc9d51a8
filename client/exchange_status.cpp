/*
 * Turns the library status that ended a get or set into words for a report: OK reads as answered,
 * each refusal names its result code, and any status not listed reads as no answer.
 */
#include "client/exchange_status.h"

#include "vexo.h"

std::string exchangeStatusText(int status)
{
    switch (status) {
    case VEXO_STATUS_OK:
        return "answered";
    case VEXO_STATUS_RESULT_1:
        return "refused: the password did not verify (result code 1)";
    case VEXO_STATUS_RESULT_2:
        return "refused by the router (result code 2)";
    case VEXO_STATUS_RESULT_3:
        return "refused by the router (result code 3)";
    case VEXO_STATUS_RESULT_OTHER:
        return "refused by the router (result code from 4 to 15)";
    default:
        return "no answer";
    }
}
