/*
 * The order query form is the order form built with query access.
 */
#include "production/QryDjData.h"

TfrmQryDjData::TfrmQryDjData(QWidget* owner) : TfrmDjData(owner, Access::Query) {}
