// PROXY_MESSAGE_HANDLER: counts on its own and forwards to another handler (first engine build).
#pragma once

#include "foundation/message_handler.h"

class PROXY_MESSAGE_HANDLER : public MESSAGE_HANDLER {
 public:
  explicit PROXY_MESSAGE_HANDLER(MESSAGE_HANDLER* target);
  // The target is not owned and stays alive.
  ~PROXY_MESSAGE_HANDLER() override = default;

  void Reset() override;
  void BeginMessage(int16_t kind) override;
  void EndMessage() override;
  void WriteIndent() override;
  void SetIndent(uint16_t level) override;
  uint16_t GetIndent() override;
  void Write(const char* text) override;

  MESSAGE_HANDLER* Target() const { return target_; }
  void SetTarget(MESSAGE_HANDLER* target) { target_ = target; }

 private:
  MESSAGE_HANDLER* target_;
};
