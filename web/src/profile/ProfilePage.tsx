import { Button } from '../app/ui/Button';
import { useTour } from '../app/tour/context';
import { useSession } from '../auth';
import { NameSection } from './NameSection';
import { PasswordSection } from './PasswordSection';
import { PictureControl } from './PictureControl';
import { TwoFactorSection } from './TwoFactorSection';
import './profile.css';

/** Settings' first tab: the signed-in user's picture, name, password, two-step sign-in and the tour. */
export default function ProfilePage() {
  const { user } = useSession();
  const tour = useTour();
  if (!user) return null;
  return (
    <div className="profile">
      <section className="profile-section" aria-label="Identity">
        <PictureControl user={user}>
          <h2 className="profile-name">{user.name}</h2>
          <p className="profile-email">
            <span>{user.email}</span>
            {user.emailVerified ? (
              <span className="profile-badge" data-tone="positive">
                Email verified
              </span>
            ) : (
              <span className="profile-badge" data-tone="warning">
                Email not verified
              </span>
            )}
          </p>
        </PictureControl>
      </section>
      <NameSection name={user.name} />
      <PasswordSection />
      <TwoFactorSection enabled={user.twoFactorEnabled} />
      {tour && (
        <section className="profile-section profile-tour" aria-labelledby="profile-tour-title">
          <div>
            <h2 className="profile-section-title" id="profile-tour-title">
              Product tour
            </h2>
            <p className="muted profile-section-line">Take another look at what Fenmor can do.</p>
          </div>
          <Button kind="secondary" onClick={tour.startTour}>
            Show the tour again
          </Button>
        </section>
      )}
    </div>
  );
}
