const MONEY = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** The one money format of the statistics: "$1,234.50", "-$50.00". */
export function formatMoney(value: number): string {
  return (value < 0 ? '-$' : '$') + MONEY.format(Math.abs(value));
}
