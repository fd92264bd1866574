#include "platform/web/MainModule.h"

#include "platform/web/Session.h"

namespace web {

TUniGUIMainModule::TUniGUIMainModule() : session_(CurrentSession()) {}
TUniGUIMainModule::~TUniGUIMainModule() = default;

}  // namespace web
