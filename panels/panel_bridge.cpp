// The bridge functions through which the core reaches the property grid and
// the model browser. Each does nothing while the main window or its page does
// not exist.
#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "panels/browser_page.h"
#include "panels/parameter_page.h"

void kvUpdateParameters() {
  kvDesk *desk = kvGetDesk();
  if (kvParameterPage *page = desk ? desk->GetParameterPage() : nullptr) page->UpdateParameters();
}

void kvUpdateBrowser(int flags, int rebuild) {
  kvDesk *desk = kvGetDesk();
  if (kvBrowserPage *page = desk ? desk->GetBrowserPage() : nullptr) page->UpdateBranches(flags, rebuild);
}

void kvAddTopic(const char *topic, const char *entry) {
  kvDesk *desk = kvGetDesk();
  if (kvBrowserPage *page = desk ? desk->GetBrowserPage() : nullptr) page->AddTopic(topic, entry);
}
