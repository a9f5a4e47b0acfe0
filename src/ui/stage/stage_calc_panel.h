#pragma once
// The tab "Расчет стажа": the total length of record and the grids of the
// territorial, special and length-of-service conditions, each with the
// header row "Код", "Лет", "Месяцев", "Дней".
#include <QWidget>
#include <memory>

struct TStageTotals;
namespace Ui {
class TStageCalcPanel;
}

class TStageCalcPanel : public QWidget {
  Q_OBJECT
public:
  explicit TStageCalcPanel(QWidget* parent = nullptr);
  ~TStageCalcPanel() override;
  void Show(const TStageTotals& totals);

private:
  std::unique_ptr<Ui::TStageCalcPanel> ui_;
};
