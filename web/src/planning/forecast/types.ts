// The thirty-day forecast as the service answers it. Amounts are signed integer cents (positive
// in, negative out).

export interface ForecastPoint {
  date: string;
  balanceCents: number;
}

export interface ForecastEvent {
  id: string;
  streamId: string | null;
  label: string;
  date: string;
  amountCents: number;
  manual: boolean;
}

export interface AccountForecast {
  id: string;
  institutionName: string | null;
  name: string;
  mask: string | null;
  points: ForecastPoint[];
  events: ForecastEvent[];
  lowest: ForecastPoint | null;
  undatedSources: number;
}

export interface Forecast {
  today: string;
  end: string;
  accounts: AccountForecast[];
}

export interface ForecastEntry {
  label: string;
  date: string;
  amountCents: number;
}
