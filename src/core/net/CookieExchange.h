#pragma once

// Private to the network engine: the only place where the cookie jar meets a libcurl handle.
// Nothing outside src/core/net includes this header.

#include "net/CookieStore.h"

#include <curl/curl.h>

#include <map>

// The cookies of one transfer. Constructed on the transfer's thread before the transfer
// starts, it turns on the easy handle's own cookie engine, gives it a copy of the jar's
// cookies and attaches the store's DNS and TLS-session share. Within the transfer libcurl
// applies what each reply sets, so a cookie set by a redirect response goes with the next hop.
// GiveBack, after the transfer and before the handle is cleaned up, hands back to the jar what
// the servers set, changed or deleted, compared with what was given: a cookie that another
// thread changed meanwhile and that this transfer did not touch keeps the other thread's value.
//
// One object per transfer, used by the transfer's thread only. `store` may be null: then the
// handle's engine starts empty and its cookies end with the handle.
class CookieExchange {
public:
    CookieExchange(CookieStore *store, CURL *easy);
    void GiveBack();

private:
    CookieStore *store_;
    CURL *easy_;
    std::map<CookieStore::Key, CookieRecord> given_;
};
