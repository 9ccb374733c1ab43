// The four trend charts; each keeps one pinned month until its ✕ is pressed.
import { useState, type ReactElement, type ReactNode } from 'react';
import { Bar, CartesianGrid, ComposedChart, Dot, Legend, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import type { ActiveDotProps } from 'recharts';
import type { Theme } from '../theme/theme';
import type { StatsPalette } from './palette';
import { buildYearlyOverlay, type IncomeFigures, type TrendPoint } from './statsAggregation';
import { StatsTooltip, type TooltipEntry } from './StatsTooltip';

interface Pin {
  label: string;
  entries: TooltipEntry[];
}

export interface StatsChartsProps {
  trends: TrendPoint[];
  growth: number;
  figures: IncomeFigures;
  hireDate: string;
  isMobile: boolean;
  theme: Theme;
  c: StatsPalette;
}

/** The data row behind a clicked bar or dot, whatever shape the chart hands over. */
function clickedRow<T>(arg: unknown): T | null {
  if (typeof arg !== 'object' || arg === null) return null;
  const a = arg as { payload?: unknown };
  return (typeof a.payload === 'object' && a.payload !== null ? a.payload : arg) as T;
}

/** The highlighted dot of a line; clicking it hands over the dot's data row. */
export function pinningDot(onPin: (row: unknown) => void) {
  return function PinningDot(p: ActiveDotProps) {
    return (
      <Dot
        cx={p.cx}
        cy={p.cy}
        r={4}
        fill={p.fill}
        stroke={p.stroke}
        strokeWidth={p.strokeWidth}
        style={{ cursor: 'pointer' }}
        onClick={() => onPin(p.payload)}
      />
    );
  };
}

/** Beside every figure that is made up rather than read from anywhere. */
export const ILLUSTRATIVE_NOTE = 'Illustrative values, not measured.';

function Panel(props: {
  caption: string;
  badge?: ReactNode;
  note?: string;
  footnote: string;
  height: number;
  pinState: [Pin | null, (pin: Pin | null) => void];
  theme: Theme;
  c: StatsPalette;
  children: ReactElement;
}) {
  const { c } = props;
  const [pin, setPin] = props.pinState;
  return (
    <section style={{ marginTop: '1.5rem' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: '0.75rem', flexWrap: 'wrap' }}>
        <span style={{ color: c.grey, textTransform: 'uppercase', fontSize: '0.85em', fontWeight: 'bold' }}>{props.caption}</span>
        {props.badge}
      </div>
      {props.note && <div style={{ color: c.grey, fontSize: '0.75em', fontStyle: 'italic' }}>{props.note}</div>}
      <div style={{ position: 'relative', height: props.height }}>
        <ResponsiveContainer width="100%" height="100%">
          {props.children}
        </ResponsiveContainer>
        {pin && (
          <div style={{ position: 'absolute', top: 0, right: 0, zIndex: 2 }}>
            <StatsTooltip active isPinned label={pin.label} payload={pin.entries} onClose={() => setPin(null)} theme={props.theme} />
          </div>
        )}
      </div>
      <p style={{ fontStyle: 'italic', color: c.grey, fontSize: '0.8em' }}>{props.footnote}</p>
    </section>
  );
}

export function StatsCharts({ trends, growth, figures, hireDate, isMobile, theme, c }: StatsChartsProps) {
  const trendPin = useState<Pin | null>(null);
  const overlayPin = useState<Pin | null>(null);
  const qualityPin = useState<Pin | null>(null);
  const revenuePin = useState<Pin | null>(null);
  const [hiddenYears, setHiddenYears] = useState<ReadonlySet<string>>(new Set());

  const hover = isMobile ? null : <Tooltip content={(p) => <StatsTooltip active={p.active} payload={p.payload as readonly TooltipEntry[]} label={p.label} theme={theme} />} />;
  const grid = <CartesianGrid strokeDasharray="3 3" stroke={c.border} />;
  const axisTick = { fill: c.grey, fontSize: 11 };
  const monthAxis = <XAxis dataKey="month" tick={axisTick} interval="preserveStartEnd" />;

  const pinTrend = (arg: unknown) => {
    const p = clickedRow<TrendPoint>(arg);
    if (p?.month)
      trendPin[1]({
        label: p.month,
        entries: [
          { name: 'Total Shoots', value: p.shoots, color: c.accent },
          { name: 'Avg Mortgage Rate (%)', value: p.marketRate, color: c.warning },
        ],
      });
  };
  const pinQuality = (arg: unknown) => {
    const p = clickedRow<TrendPoint>(arg);
    if (p?.month)
      qualityPin[1]({
        label: p.month,
        entries: [
          { name: 'Standard (<2.5k SqFt)', value: p.Standard, color: '#4A5568' },
          { name: 'Premium (2.5k-4k SqFt)', value: p.Premium, color: c.accent },
          { name: 'Luxury (4k+ SqFt)', value: p.Luxury, color: c.purple },
          { name: '% with Video/Aerial/3D', value: p.AttachmentRate, color: c.success },
          { name: '% with Add-ons', value: p.AddonRate, color: '#ff9f43' },
        ],
      });
  };
  const pinRevenue = (arg: unknown) => {
    const p = clickedRow<IncomeFigures['monthIncome'][number]>(arg);
    if (p?.month)
      revenuePin[1]({
        label: p.month,
        entries: [
          { name: 'Gross Revenue', value: p.revenue, color: c.accent },
          { name: `Income (${p.rate}%)`, value: p.estimatedIncome, color: c.success },
          { name: 'Travel Comp', value: p.travelComp, color: c.warning },
        ],
      });
  };

  const overlay = buildYearlyOverlay(trends);
  const yearColours = [c.warning, c.accent, c.success, c.purple, '#ff7b72'];
  const yearColour = (i: number) => yearColours[i % yearColours.length];
  const toggleYear = (year: string) =>
    setHiddenYears((prev) => {
      const next = new Set(prev);
      if (!next.delete(year)) next.add(year);
      return next;
    });
  const pinOverlay = (monthName: string) => {
    const row = overlay.rows.find((r) => r.monthName === monthName);
    if (!row) return;
    overlayPin[1]({
      label: monthName,
      entries: overlay.years
        .map((y, i) => ({ year: y, color: yearColour(i) }))
        .filter(({ year }) => !hiddenYears.has(year) && row[year] !== undefined)
        .map(({ year, color }) => ({ name: year, value: row[year], color })),
    });
  };

  const common = { theme, c };
  // A smooth line whose highlighted dot pins its month.
  const curve = (onPin: (arg: unknown) => void) => ({ type: 'monotone' as const, dot: { r: 4 }, activeDot: pinningDot(onPin) });
  const monthsWithTwoAxes = (rightDomain: [number | string, number | string]) => (
    <>
      {grid}
      {monthAxis}
      <YAxis yAxisId="left" tick={axisTick} />
      <YAxis yAxisId="right" orientation="right" domain={rightDomain} tick={axisTick} />
      {hover}
      <Legend />
    </>
  );

  return (
    <>
      <Panel
        caption="Volume vs. Market Trends"
        badge={
          trends.length >= 13 && (
            <span style={{ color: growth >= 0 ? c.success : c.red, fontWeight: 'bold' }}>
              {`YoY Growth: ${growth >= 0 ? '▲' : '▼'} ${Math.abs(growth).toFixed(1)}%`}
            </span>
          )
        }
        note={`Avg Mortgage Rate (%): ${ILLUSTRATIVE_NOTE}`}
        footnote="* Overlaying your shoot volume against local market conditions helps identify macro trends vs. personal volume shifts."
        height={350}
        pinState={trendPin}
        {...common}
      >
        <ComposedChart data={trends}>
          {monthsWithTwoAxes(['auto', 'auto'])}
          <Bar
            yAxisId="left"
            dataKey="shoots"
            name="Total Shoots"
            fill={c.accent}
            maxBarSize={60}
            radius={[4, 4, 0, 0]}
            activeBar={isMobile ? false : undefined}
            onClick={pinTrend}
          />
          <Line
            yAxisId="right"
            dataKey="marketRate"
            name="Avg Mortgage Rate (%)"
            stroke={c.warning}
            strokeWidth={2}
            {...curve(pinTrend)}
          />
        </ComposedChart>
      </Panel>

      <Panel
        caption="Yearly Overlay"
        footnote="* The Yearly Overlay directly compares month-to-month performance across different years."
        height={350}
        pinState={overlayPin}
        {...common}
      >
        <LineChart data={overlay.rows}>
          {grid}
          <XAxis dataKey="monthName" tick={axisTick} interval="preserveStartEnd" />
          <YAxis tick={axisTick} />
          {hover}
          <Legend
            onClick={(entry) => toggleYear(String(entry.dataKey ?? entry.value))}
            formatter={(value: string) =>
              hiddenYears.has(String(value)) ? <span style={{ color: c.grey, textDecoration: 'line-through' }}>{value}</span> : value
            }
          />
          {overlay.years.map((year, i) => {
            const hidden = hiddenYears.has(year);
            return (
              <Line
                key={year}
                type="monotone"
                dataKey={year}
                name={year}
                stroke={hidden ? c.grey : yearColour(i)}
                strokeOpacity={hidden ? 0 : 1}
                strokeWidth={3}
                connectNulls
                dot={hidden ? false : { r: 4 }}
                activeDot={hidden ? false : pinningDot((row) => pinOverlay(String(clickedRow<{ monthName?: string }>(row)?.monthName ?? '')))}
              />
            );
          })}
        </LineChart>
      </Panel>

      <Panel
        caption="Listing Quality: Sq Ft Tiers vs. Services"
        footnote="* The green line tracks Video, Aerial, and 3D (Matterport) services. The dashed orange line tracks service add-ons (Green Grass, Blue Sky, Twilight, Measurement)."
        height={350}
        pinState={qualityPin}
        {...common}
      >
        <ComposedChart data={trends}>
          {monthsWithTwoAxes([0, 100])}
          <Bar yAxisId="left" stackId="tier" dataKey="Standard" name="Standard (<2.5k SqFt)" fill="#4A5568" maxBarSize={60} onClick={pinQuality} />
          <Bar yAxisId="left" stackId="tier" dataKey="Premium" name="Premium (2.5k-4k SqFt)" fill={c.accent} maxBarSize={60} onClick={pinQuality} />
          <Bar
            yAxisId="left"
            stackId="tier"
            dataKey="Luxury"
            name="Luxury (4k+ SqFt)"
            fill={c.purple}
            maxBarSize={60}
            radius={[4, 4, 0, 0]}
            onClick={pinQuality}
          />
          <Line
            yAxisId="right"
            dataKey="AttachmentRate"
            name="% with Video/Aerial/3D"
            stroke={c.success}
            strokeWidth={3}
            {...curve(pinQuality)}
          />
          <Line
            yAxisId="right"
            dataKey="AddonRate"
            name="% with Add-ons"
            stroke="#ff9f43"
            strokeWidth={3}
            strokeDasharray="5 5"
            {...curve(pinQuality)}
          />
        </ComposedChart>
      </Panel>

      <Panel
        caption="Monthly Revenue vs. Estimated Income"
        footnote="* Revenue is estimated from detected services, sq footage tiers, and pricing data. Adjust Pay Rate % to see your income share. Click a bar to pin details."
        height={320}
        pinState={revenuePin}
        {...common}
      >
        <ComposedChart data={figures.monthIncome}>
          {grid}
          {monthAxis}
          <YAxis tick={axisTick} tickFormatter={(v: number) => `$${(v / 1000).toFixed(0)}k`} />
          {hover}
          <Legend />
          <Bar dataKey="revenue" name="Gross Revenue" fill={c.accent} maxBarSize={60} onClick={pinRevenue} />
          <Bar dataKey="travelComp" name="Travel Comp" fill={c.warning} maxBarSize={60} />
          <Line
            dataKey="estimatedIncome"
            name={hireDate ? 'Est. Income (Scheduled Rate)' : `Income (${figures.payRate}%)`}
            stroke={c.success}
            strokeWidth={2}
            {...curve(pinRevenue)}
          />
        </ComposedChart>
      </Panel>
    </>
  );
}
