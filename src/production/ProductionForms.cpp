/*
 * Registers nine production form classes with the form registry, each under a string key that
 * matches its class name. The order and query variants of the order and piece-work forms are
 * separate keys, even where one class derives from another.
 */
#include "production/ProductionForms.h"

#include "production/DjData.h"
#include "production/JjData.h"
#include "production/QryDjData.h"
#include "production/QryJjDataSum.h"
#include "production/ScanJj.h"
#include "production/Ticket.h"
#include "kit/FormRegistry.h"

void RegisterProductionForms()
{
    RegisterForm<TfrmDjData>("TfrmDjData");
    RegisterForm<TfrmQryDjData>("TfrmQryDjData");
    RegisterForm<TfrmQryJjDataSum>("TfrmQryJjDataSum");
    RegisterForm<TfrmJjData>("TfrmJjData");
    RegisterForm<TfrmJjData2>("TfrmJjData2");
    RegisterForm<TfrmQryJjData>("TfrmQryJjData");
    RegisterForm<TfrmQryJjData2>("TfrmQryJjData2");
    RegisterForm<TfrmTicket>("TfrmTicket");
    RegisterForm<TfrmScanJj>("TfrmScanJj");
}
