#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace vesk::whisper {

template <typename Signature> class FunctionRef;

// A non-owning reference to a callable: passing a lambda down costs no copy and no allocation,
// unlike std::function. The callable must outlive the call it is passed to.
template <typename R, typename... Args> class FunctionRef<R(Args...)> {
  public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f) // NOLINT(bugprone-forwarding-reference-overload): a reference, by design
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

  private:
    void* object_;
    R (*call_)(void*, Args...);
};

} // namespace vesk::whisper
