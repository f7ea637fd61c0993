// SPDX-License-Identifier: Apache-2.0
// The platform's exception bases: a message text, and for TXOwl the resource id it came from.
#pragma once

#include <exception>
#include <string>

#include "platform/export.h"

class TModule;

class VESK_PLATFORM_EXPORT TXBase : public std::exception {
 public:
  explicit TXBase(std::string message);
  ~TXBase() override;

  const char* what() const noexcept override { return m_message.c_str(); }
  const std::string& why() const { return m_message; }

  // A heap copy of the most derived exception; the caller owns it.
  virtual TXBase* Clone() const;
  // Throws a copy of the most derived exception.
  [[noreturn]] virtual void Throw();

 private:
  std::string m_message;
};

class VESK_PLATFORM_EXPORT TXOwl : public TXBase {
 public:
  // resId is the catalogue id the message was loaded from, 0 for a plain text.
  explicit TXOwl(std::string message, unsigned resId = 0);
  ~TXOwl() override;

  unsigned GetErrorCode() const { return m_resId; }

  TXOwl* Clone() const override;
  [[noreturn]] void Throw() override;

  // Tells the user about an exception nobody handled and asks whether to go on:
  // answers 0 when the user chose to resume, -1 otherwise. promptResId, when it has
  // a text in module's catalogue, is shown below the message.
  virtual int Unhandled(TModule* module, unsigned promptResId);

 private:
  unsigned m_resId;
};
