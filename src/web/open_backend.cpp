// The display of the browser's build: the page it runs in.
#include "console/open_backend.h"

#include "web/web_backend.h"

namespace varo {

OpenedBackend OpenBackend(const BackendSettings&) {
    OpenedBackend opened;
    opened.display_type = "browser page";
    opened.backend = std::make_unique<WebBackend>();
    return opened;
}

}  // namespace varo
