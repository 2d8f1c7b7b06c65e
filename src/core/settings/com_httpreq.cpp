/*
 * Constructors only; the collection receives THTTPRequest's meta-object as its item class.
 */
#include "core/settings/com_httpreq.h"

THTTPRequest::THTTPRequest(TCollection *Collection) : TCollectionItem(Collection) {}

THTTPRequests::THTTPRequests(QObject *parent) : TCollection(&THTTPRequest::staticMetaObject, parent) {}
