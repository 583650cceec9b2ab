#include "lib/page_calls.h"

#include <atomic>
#include <memory>
#include <utility>

#include "lib/app_page.h"
#include "lib/capability.h"
#include "lib/commands.h"
#include "lib/wire.h"

namespace quorvel {
namespace {

// The dialogs and the developer tools belong to the window's thread.
bool touches_window(std::string_view name) { return is_builtin_operation(name) || uses_calling_window(name); }

// Turns the router's answer into the wire text on the calling thread and
// delivers it on the loop's; a second answer to the same call is dropped.
Reply reply_once(Deliver deliver, const PostToLoop& post) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [answered, deliver = std::move(deliver), post](Answer answer) {
    if (answered->exchange(true)) return;
    post([deliver, text = envelope(answer)]() mutable { deliver(std::move(text)); });
  };
}

}  // namespace

std::optional<std::string> refuse_caller(const CallSource& source) {
  if (source.main_frame && is_app_address(source.page_address)) return std::nullopt;
  return "calls are accepted only from the app's own page";
}

PageCalls::PageCalls(const Router& router, PostToLoop post)
    : router_(router), post_(std::move(post)), worker_([this] { work(); }) {}

PageCalls::~PageCalls() { finish(); }

void PageCalls::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool PageCalls::finishing() {
  std::lock_guard lock(mutex_);
  return finishing_;
}

void PageCalls::receive(const CallSource& source, std::optional<std::string> request, WebViewWindow* window,
                        Deliver deliver) {
  Reply reply = reply_once(std::move(deliver), post_);
  if (auto refusal = refuse_caller(source)) return reply(Answer::failure(std::move(*refusal)));
  if (!request) return reply(Answer::failure(request_not_text()));
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Call{std::move(*request), window, std::move(reply), nullptr});
  }
  wake_.notify_all();
}

void PageCalls::run_first(std::function<bool()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_front(Call{std::string(), nullptr, Reply(), std::move(task)});
  }
  wake_.notify_all();
}

void PageCalls::work() {
  for (;;) {
    Call call;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
      if (queue_.empty()) return;  // finishing, and every call is done
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!call.task) {
      carry_out(call);
    } else if (!call.task()) {
      std::lock_guard lock(mutex_);
      queue_.clear();
      return;
    }
  }
}

void PageCalls::carry_out(Call& call) {
  auto request = parse_request(call.request);
  call.request = std::string();  // an import's text can be megabytes
  if (!request.ok()) return call.reply(Answer::failure(request.error()));
  CommandContext context = context_;
  context.window = call.window;
  if (!touches_window(request.value().cmd)) {
    return router_.route(request.value().cmd, Payload(request.value().args), context, std::move(call.reply));
  }
  // The loop has ended: there is no window to show a dialog in.
  if (finishing()) return;
  // Owned by the task, which may outlive this wait when the loop has ended.
  auto shared = std::make_shared<Request>(std::move(request).value());
  on_loop([this, shared, context, reply = std::move(call.reply)]() mutable {
    router_.route(shared->cmd, Payload(shared->args), context, std::move(reply));
  });
}

void PageCalls::on_loop(std::function<void()> task) {
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  post_([task = std::move(task), done] {
    task();
    {
      std::lock_guard lock(done->mutex);
      done->done = true;
    }
    done->cv.notify_all();
  });
  // The wait also ends once the loop has ended: it may never run the task.
  for (;;) {
    {
      std::unique_lock lock(done->mutex);
      if (done->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done->done; })) return;
    }
    if (finishing()) return;
  }
}

}  // namespace quorvel
