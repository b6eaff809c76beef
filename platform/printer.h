// The printer: the CUPS print queues, the chosen queue's
// page in printer pixels, a canvas that records the page as PostScript, and
// the submission of that page as one print job.
//
// The CUPS client library is opened the first time printing needs it, so the
// program starts and runs on a machine without it; printing there fails with
// a printer error, as any other printer failure does.
#pragma once
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/errors.h"

namespace platform {

// A printer failure: no CUPS, no usable queue, a job that cannot be started
// or submitted. Handlers let it escape to the generic error box.
class EPrinter : public Exception {
public:
  using Exception::Exception;
};

// What a print may wait for the print server, in seconds, in each of its
// two phases: the list of queues before the print dialog; and the job after
// it (the paper, the job and its page, and the cancelling of a job the server
// did not take whole). The waits run off the user's thread: the windows keep
// drawing, and refuse the user's input until they end.
constexpr double kDelaiImpression = 5.0;

class TPrinterCanvas;
class TPrinterSession;

class TPrinter {
public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The print queues the print server offers, by name, and in `byDefault`
  // the one the user's options or the server name as the default ("" when
  // none is named); in `defaultUnknown`, why the server could not be asked
  // for its default ("" when it could). Throws EPrinter, naming the server and
  // the cause, when the server cannot be reached, does not answer within
  // kDelaiImpression, or has no queue.
  std::vector<std::string> Printers(std::string* byDefault = nullptr, std::string* defaultUnknown = nullptr);
  // The queue the next job goes to ("" until one is chosen: then the default
  // queue, or else the first one).
  const std::string& PrinterName() const { return name_; }
  void SetPrinterName(const std::string& name);

  // The name the job carries in the queue.
  std::string Title = "carrelune";

  // The chosen queue's paper (the user's choice for it, else its default),
  // in pixels of 300 per inch whatever the printer's own resolution: the page
  // is scaled to the printer, so it looks the same on every one. Font sizes
  // are points at that resolution.
  int PageWidth();

  // Starts recording one page; the canvas draws on it until EndDoc.
  void BeginDoc();
  // Submits the page to the queue as one job. When that fails, a job the
  // server created is cancelled, or the error says one may be left.
  void EndDoc();
  // Drops the page being recorded: nothing reaches the queue.
  void Abort();
  bool Printing() const { return surface_ != nullptr; }

  // The print canvas. It keeps its font from one document to the next, and
  // draws text without a background box.
  TCanvas& Canvas();

private:
  void Lister();
  void Page();
  void PreparerJob();
  void Submit(const std::string& data);
  static bool Annuler(const std::shared_ptr<TPrinterSession>& s, int job, time_t depuis, const std::string& titre);
  std::string name_;
  bool pageKnown_ = false;
  int width_ = 0, length_ = 0;  // the paper, in hundredths of a millimetre
  std::string queue_;  // the queue of the document being recorded
  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<TPrinterCanvas> canvas_;
  std::shared_ptr<TPrinterSession> session_;
};

// The printer of the process.
TPrinter& Printer();

// The nominal size of a paper, in hundredths of a millimetre, by its PWG,
// legacy or PPD name in any case ("iso_a4_210x297mm", "a4", "A4"); false
// when CUPS knows no such paper. Throws EPrinter without CUPS.
bool PaperSize(const std::string& name, int& width, int& length);

// The print dialog: the choice of the print queue for the next job. Through
// the responder it is shown as ShownDialog::Print with the queues in
// `choices`, the queue proposed in `fileName` and, in `text`, why the
// server's default queue is unknown when it could not be asked (the dialog
// on screen says it under the list); an answer mrOk takes the queue
// returned in `chosen`, or the proposed one when it is left empty.
class TPrintDialog {
public:
  // Modal; true when the user confirmed. Throws EPrinter when there is no
  // queue to choose from.
  bool Execute();
};

}  // namespace platform
