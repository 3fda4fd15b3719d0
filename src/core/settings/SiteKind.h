#pragma once

// Site kinds are the numbers 0 to 19 that name the photo sites the program recognises; the
// settings file keeps records for 24. This edition lists and downloads one of them.
inline constexpr int SITE_KIND_LOFTER = 19;
