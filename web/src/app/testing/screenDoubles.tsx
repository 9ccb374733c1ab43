// Stand-ins for the folder generator, sorter and statistics screens in the root's
// tests, which check only which tab the root shows.
export function GeneratorTab() {
  return <h2>Folders</h2>;
}

export function StatsTab() {
  return <h2>Stats</h2>;
}

export function SorterTab() {
  return <h2>Files</h2>;
}
