// Program start: the main window, then the event loop until it closes.
#include "platform/forms.h"
#include "workbench/tableau.h"

int main(int argc, char** argv) {
  platform::Application::Initialize(argc, argv);
  auto* form = new TForm1();
  platform::Application::Run(*form);
  delete form;
  return 0;
}
