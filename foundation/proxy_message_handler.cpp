/*
 * Passes message output on to a target handler, while Reset and BeginMessage also run the base
 * class so that this object keeps counts of its own. Without a target the output is dropped and
 * the indent reads 0. A target set later receives only the calls that follow.
 */
#include "foundation/proxy_message_handler.h"

// The counts start at zero; a Reset here would also reset the target's indentation.
PROXY_MESSAGE_HANDLER::PROXY_MESSAGE_HANDLER(MESSAGE_HANDLER* target) : target_(target) {}

void PROXY_MESSAGE_HANDLER::Reset() {
  MESSAGE_HANDLER::Reset();
  if (target_ != nullptr) target_->Reset();
}

void PROXY_MESSAGE_HANDLER::BeginMessage(int16_t kind) {
  MESSAGE_HANDLER::BeginMessage(kind);
  if (target_ != nullptr) target_->BeginMessage(kind);
}

void PROXY_MESSAGE_HANDLER::EndMessage() {
  if (target_ != nullptr) target_->EndMessage();
}

void PROXY_MESSAGE_HANDLER::WriteIndent() {
  if (target_ != nullptr) target_->WriteIndent();
}

void PROXY_MESSAGE_HANDLER::SetIndent(uint16_t level) {
  if (target_ != nullptr) target_->SetIndent(level);
}

uint16_t PROXY_MESSAGE_HANDLER::GetIndent() { return target_ != nullptr ? target_->GetIndent() : 0; }

void PROXY_MESSAGE_HANDLER::Write(const char* text) {
  if (target_ != nullptr) target_->Write(text);
}
