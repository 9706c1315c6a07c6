#include "ui/visual_styles_win32.h"

#include "runtime/module_instance.h"

namespace {

// The activation context of the plug-in's manifest, made the first time it
// is needed and released when the module goes (a host may load and unload
// the plug-in many times).
class ManifestContext {
 public:
  ManifestContext() {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = reinterpret_cast<HMODULE>(ModuleInstance);
    // The id of the resource (2), as the system headers spell it.
    request.lpResourceName = reinterpret_cast<LPCWSTR>(ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
    handle_ = CreateActCtxW(&request);
  }
  ~ManifestContext() {
    if (handle_ != INVALID_HANDLE_VALUE) ReleaseActCtx(handle_);
  }
  ManifestContext(const ManifestContext&) = delete;
  ManifestContext& operator=(const ManifestContext&) = delete;

  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

HANDLE PluginContext() {
  static ManifestContext context;
  return context.Handle();
}

}  // namespace

VisualStylesScope::VisualStylesScope() {
  HANDLE context = PluginContext();
  if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != FALSE;
}

VisualStylesScope::~VisualStylesScope() {
  if (active_) DeactivateActCtx(0, cookie_);
}
