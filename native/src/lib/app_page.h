#ifndef QUORVEL_LIB_APP_PAGE_H_
#define QUORVEL_LIB_APP_PAGE_H_

#include <string>
#include <string_view>

// Where the app's own page lives and what may reach it, the same for every
// desktop backend.
namespace quorvel {

inline constexpr char kAppScheme[] = "quorvel";
inline constexpr char kAppOrigin[] = "quorvel://localhost";

// `page` ("index.html") under the app's origin.
std::string app_address(std::string_view page);

// An address under the app's origin: its scheme and host exactly, then
// nothing or a path.
bool is_app_address(std::string_view uri);

// http:, https: and mailto: addresses, which open in the user's browser.
bool is_web_address(std::string_view uri);

// Sent with every file of the page. Notes and plan files come from anywhere
// and are rendered in the window that holds the command channel: only the
// app's own scripts, styles and images (and data: images) load, nothing runs
// inline or through eval, no frame opens and nothing is fetched, so no
// stranger's server learns that a note was opened.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; "
    "connect-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

enum class Navigation {
  kLoad,         // the app's page itself
  kOpenOutside,  // a web address the user followed: the user's browser opens it
  kIgnore,
};

// What the window does when it is asked to show `uri`: it shows only the
// app's page (`page_address`, with or without a fragment); another address of
// the app (a relative link in a note) would replace the whole app with no way
// back, and javascript:, file: and data: addresses never load.
Navigation decide_navigation(std::string_view uri, std::string_view page_address, bool user_gesture);

// A fresh unguessable key (32 hex digits) by which the bridge in the app
// page's main frame proves that a call is its own.
std::string new_bridge_key();

}  // namespace quorvel

#endif  // QUORVEL_LIB_APP_PAGE_H_
