#ifndef QUORVEL_LIB_PAGE_CALLS_H_
#define QUORVEL_LIB_PAGE_CALLS_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "lib/command_context.h"
#include "lib/router.h"

// The path of a page's call that every desktop backend shares: who may call,
// the request's wire form, carrying the calls out in the order received and
// one answer per call. A backend only carries the request text in and the
// answer's text out.
namespace quorvel {

// Where a call came from, as the browser view reports it.
struct CallSource {
  std::string_view page_address;  // the address of the page in the view
  bool main_frame = false;        // posted by that page's main frame, not a frame inside it
};

// The refusal of a call from anywhere but the main frame of the app's own
// page ("calls are accepted only from the app's own page"), or none.
std::optional<std::string> refuse_caller(const CallSource& source);

// Hands one answer's wire text to the page, on the event loop's thread.
using Deliver = std::function<void(std::string envelope)>;
// Queues a task to run on the event loop's thread; callable from any thread.
// Tasks run in the order queued.
using PostToLoop = std::function<void(std::function<void()>)>;

// Carries the calls out one at a time, in the order received, on a worker
// thread of its own, so a save never holds up the window; calls that touch
// the window (the dialogs, the developer tools) are carried out on the event
// loop's thread, in their turn. Answers reach the page on the loop's thread,
// in the order they were made, each call's exactly once.
class PageCalls {
 public:
  // `router` must outlive this; `post` must stay callable until it is destroyed.
  PageCalls(const Router& router, PostToLoop post);
  // Finishes, if that has not been done.
  ~PageCalls();
  PageCalls(const PageCalls&) = delete;
  PageCalls& operator=(const PageCalls&) = delete;

  // What the calls get besides their arguments (the window comes with each
  // call). REQUIRES: before the first call is carried out: before the first
  // is received, or from the task of run_first.
  void set_context(const CommandContext& context) { context_ = context; }

  // Runs `task` on the worker before any call. When it answers false, no call
  // is carried out any more and none is answered.
  void run_first(std::function<bool()> task);

  // On the loop's thread. `request` is the posted text, or none when the page
  // posted something other than text; `window` must outlive the call, or
  // the loop.
  void receive(const CallSource& source, std::optional<std::string> request, WebViewWindow* window,
               Deliver deliver);

  // Once the event loop has ended (the window closed): carries out every
  // call still queued, in order, and returns when the last one has. Nothing
  // the user did in the window is lost with it. Calls that touch the window
  // are dropped, and answers go to a loop that no longer runs.
  void finish();

 private:
  struct Call {
    std::string request;
    WebViewWindow* window;
    Reply reply;
    std::function<bool()> task;  // instead of a request
  };

  void work();
  void carry_out(Call& call);
  bool finishing();
  // Runs `task` on the loop's thread and waits until it has returned.
  void on_loop(std::function<void()> task);

  const Router& router_;
  PostToLoop post_;
  CommandContext context_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Call> queue_;
  bool finishing_ = false;  // guarded by mutex_
  std::thread worker_;
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_PAGE_CALLS_H_
