/** What the host answers for the usage statistics commands. */
export interface TelemetryStatus {
  available: boolean;
  on: boolean;
  notice_seen: boolean;
  existing: boolean;
}
