#pragma once
// TBoxVerifyLookups: the pack check's look-ups answered from an open
// database: the classifiers through the same code checks the person card
// uses, the payment orders of the current organisation.
#include "checks/classifier_codes.h"
#include "packs/verify/verify_pack.h"

class TDataBox;

class TBoxVerifyLookups : public TVerifyLookups {
public:
  explicit TBoxVerifyLookups(TDataBox& box) : box_(box), codes_(box) {}
  QString CategoryFault(const QString& code, int year) override;
  QString PeriodFault(const QString& field, const QString& code, qint32 begin, qint32 end) override;
  bool DocumentKindKnown(const QString& code) override;
  bool CountryKnown(const QString& name) override;
  bool CountryCodeKnown(int code) override;
  std::optional<qint64> PaymentOrderSum(const QString& number, qint32 date) override;

private:
  bool Empty(const char* object);
  TDataBox& box_;
  TClassifierCodes codes_;
};
