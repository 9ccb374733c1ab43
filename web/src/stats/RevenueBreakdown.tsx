import type { ReactNode } from 'react';
import { ADD_ON_SERVICES } from './earnings';
import { formatMoney } from './money';
import type { StatsPalette } from './palette';
import type { IncomeFigures } from './statsAggregation';

const MATTERPORT_ROWS = new Set(['MLS Std', 'MLS Prm', 'PORT Std', 'PORT Prm']);

/** The one badge after a service name, or null. */
export function serviceBadge(
  name: string,
  flatIncome: number,
  incomeBase: number,
  c: StatsPalette,
): { text: string; color: string } | null {
  if (ADD_ON_SERVICES.has(name)) return { text: 'excluded', color: c.grey };
  if (MATTERPORT_ROWS.has(name)) return { text: '33% fixed', color: c.warning };
  if (name === 'Trip Charge') return { text: '90%', color: c.warning };
  if (name === 'Cancellation Fee') return { text: '$25 flat', color: c.purple };
  if (name === 'Weekend Fee') return { text: '$29 flat', color: c.accent };
  if (name === 'Home Measurement') return { text: '$10 flat', color: c.success };
  if (name === 'Contract Discount') return { text: 'reduction', color: c.red };
  if (flatIncome > 0 && incomeBase === 0) return { text: 'flat', color: c.warning };
  return null;
}

function Figure({ label, value, color }: { label: string; value: number; color: string }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', gap: '1rem', padding: '2px 0' }}>
      <span>{label}</span>
      <span style={{ color, fontWeight: 'bold' }}>{formatMoney(value)}</span>
    </div>
  );
}

function Caption({ children, color }: { children: ReactNode; color: string }) {
  return <div style={{ color, fontWeight: 'bold', margin: '0.75rem 0 0.25rem' }}>{children}</div>;
}

export interface RevenueBreakdownProps {
  figures: IncomeFigures;
  hireDate: string;
  isMobile: boolean;
  c: StatsPalette;
}

export function RevenueBreakdown({ figures: f, hireDate, isMobile, c }: RevenueBreakdownProps) {
  const cell = { padding: '4px 8px', borderBottom: `1px solid ${c.border}`, textAlign: 'left' as const };
  return (
    <section style={{ marginTop: '1.5rem' }}>
      <h3 style={{ margin: '0 0 0.5rem' }}>Revenue Breakdown</h3>
      <div style={{ display: 'grid', gridTemplateColumns: isMobile ? '1fr' : '1fr 1fr', gap: '1.5rem' }}>
        <div>
          <Caption color={c.accent}>Gross Revenue</Caption>
          <Figure label="Est. All-Time Revenue" value={f.revenue.total} color={c.accent} />
          <Figure label="Avg Yearly Revenue" value={f.revenue.yearly} color={c.accent} />
          <Figure label="Avg Monthly Revenue" value={f.revenue.monthly} color={c.accent} />
          <Figure label="Avg Weekly Revenue" value={f.revenue.weekly} color={c.accent} />
          <Figure label="Avg Daily Revenue" value={f.revenue.daily} color={c.accent} />
        </div>
        <div>
          <Caption color={c.success}>{hireDate ? 'Income (Hire Date Schedule)' : `Income @ ${f.payRate}% cut`}</Caption>
          <Figure label="Estimated Income" value={f.income.total} color={c.success} />
          <Figure label="Avg Monthly Income" value={f.income.monthly} color={c.success} />
          <Figure label="Avg Weekly Income" value={f.income.weekly} color={c.success} />
          {f.reductions && (
            <>
              <Caption color={c.red}>Reductions</Caption>
              <Figure label="Total Contracted Discount" value={f.reductions.total} color={c.red} />
              <Figure label="Your Reduction" value={f.reductions.yours} color={c.red} />
              <Figure label="Avg Monthly Reduction" value={f.reductions.monthly} color={c.red} />
            </>
          )}
          <Caption color={c.warning}>Travel Compensation</Caption>
          <Figure label="Total TC Billed" value={f.travel.billed} color={c.grey} />
          <Figure label="Your TC (90%)" value={f.travel.yours} color={c.warning} />
          <Figure label="Avg Monthly TC" value={f.travel.monthly} color={c.warning} />
          <Caption color={c.accent}>Combined (Income + TC)</Caption>
          <Figure label="Total Combined" value={f.combined.total} color={c.accent} />
          <Figure label="Avg Monthly Combined" value={f.combined.monthly} color={c.accent} />
          <Figure label="Avg Weekly Combined" value={f.combined.weekly} color={c.accent} />
        </div>
      </div>
      {f.revenue.total === 0 && (
        <p style={{ fontStyle: 'italic', color: c.grey }}>Sync your calendar to generate revenue estimates.</p>
      )}
      {f.serviceRows.length > 0 && (
        <div style={{ marginTop: '1rem', overflowX: 'auto' }}>
          <h4 style={{ margin: '0 0 0.25rem' }}>Service Income Breakdown</h4>
          <div style={{ color: c.warning, fontSize: '0.85em', marginBottom: '0.5rem' }}>
            {`Income at ${f.currentRate}% ${hireDate ? '(current scheduled rate)' : ''}`}
          </div>
          <table style={{ width: '100%', borderCollapse: 'collapse' }}>
            <thead>
              <tr>
                {['Service', 'Count', 'Gross', 'Income'].map((h) => (
                  <th key={h} style={cell}>
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {f.serviceRows.map((r) => {
                const badge = serviceBadge(r.name, r.flatIncome, r.incomeBase, c);
                const incomeColor = r.name === 'Contract Discount' ? c.red : ADD_ON_SERVICES.has(r.name) ? c.grey : c.success;
                return (
                  <tr key={r.name}>
                    <td style={cell}>
                      {r.name}
                      {badge && (
                        <span
                          style={{ marginLeft: 6, padding: '0 4px', borderRadius: 4, fontSize: '0.75em', color: badge.color, background: `${badge.color}22` }}
                        >
                          {badge.text}
                        </span>
                      )}
                    </td>
                    <td style={cell}>{r.count}</td>
                    <td style={cell}>{formatMoney(r.gross)}</td>
                    <td style={{ ...cell, color: incomeColor }}>{formatMoney(r.income)}</td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr style={{ fontWeight: 'bold' }}>
                <td style={cell}>Total</td>
                <td style={cell}>{f.serviceFooter.count}</td>
                <td style={cell}>{formatMoney(f.serviceFooter.gross)}</td>
                <td style={cell}>{formatMoney(f.serviceFooter.income)}</td>
              </tr>
            </tfoot>
          </table>
        </div>
      )}
    </section>
  );
}
