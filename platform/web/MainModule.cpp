/*
 * Binds each main module to the session that is current when it is constructed, and gives the base
 * text for the Back-button warning.
 */
#include "platform/web/MainModule.h"

#include "platform/web/Session.h"

namespace web {

TUniGUIMainModule::TUniGUIMainModule() : session_(CurrentSession()) {}
TUniGUIMainModule::~TUniGUIMainModule() = default;

std::string TUniGUIMainModule::BackButtonWarning() const {
  return "Please use the buttons of the page; the browser's Back button would leave the portal.";
}

}  // namespace web
